org     $0100
mov     ah,$13
mov     al,$01
mov     bh,$00
mov     bl,$E9
mov     cx,$0005
mov     dh,$0C
mov     dl,$23
push    cs
pop     es
mov     bp,@word
int     $10
xor     ah,ah
int     $16
int     $20
word:
db      "Hello"
