#!/usr/bin/env bash
# The compile command as a user runs it: what it prints, what it writes, how it exits.
set -u
brisel=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
checks=0
check() {  # check NAME EXPECTED ACTUAL
  checks=$((checks + 1))
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

cp "$examples/hello.asm" hello.asm
out=$("$brisel" hello.asm); rc=$?
check "success exit" 0 $rc
check "success text" "$(printf 'Компиляция удалась.\n33 байт записано.')" "$out"
check "default output" "b413b001b700b3e9b90500b60cb2230e07bd1c01cd1030e4cd16cd2048656c6c6f" \
  "$(od -An -tx1 hello.com | tr -d ' \n')"

out=$("$brisel" - -o stdin.com < hello.asm); rc=$?
check "stdin exit" 0 $rc
check "stdin output" "$(cat hello.com | od -An -tx1)" "$(od -An -tx1 stdin.com)"

# The program sent to standard output stays the program: the message goes to standard error.
"$brisel" hello.asm -o /dev/stdout > piped.com 2> piped.err; rc=$?
check "output to stdout: exit" 0 $rc
check "output to stdout: bytes" "$(od -An -tx1 hello.com)" "$(od -An -tx1 piped.com)"
check "output to stdout: message" "$(printf 'Компиляция удалась.\n33 байт записано.')" \
  "$(cat piped.err)"

printf 'nop\nnop\r\njmp @nowhere\n' > bad.asm
echo old > bad.com
err=$("$brisel" bad.asm 2>&1 >/dev/null); rc=$?
check "failure exit" 1 $rc
check "failure line" "bad.asm:3:5: error: Символ не найден: @nowhere" "$err"
check "failure leaves no output" "no" "$([ -e bad.com ] && echo yes || echo no)"

mkdir -p inc
printf 'nop\r\nfrob ax\r\nnop\r\n' > inc/lib.inc
printf 'nop\ninclude inc\\lib.inc\n' > main.asm
err=$("$brisel" main.asm -o main.com 2>&1 >/dev/null); rc=$?
check "include failure exit" 1 $rc
check "include failure line" "inc/lib.inc:2:1: error: Неизвесная инструкция: frob" "$err"

printf 'include missing.inc\n' > miss.asm
err=$("$brisel" miss.asm 2>&1 >/dev/null)
check "missing include" "miss.asm:1:9: error: Файл не найден: missing.inc" "$err"

err=$("$brisel" hello.asm -o "$work/no/such/dir/x.com" 2>&1 >/dev/null); rc=$?
check "unwritable output exit" 1 $rc
check "unwritable output" "brisel: cannot write $work/no/such/dir/x.com: No such file or directory" "$err"

"$brisel" missing.asm >/dev/null 2>&1; check "missing source exit" 2 $?
"$brisel" inc >/dev/null 2>&1; check "folder as source exit" 2 $?
"$brisel" - >/dev/null 2>&1 </dev/null; check "stdin without -o exit" 2 $?
"$brisel" hello.asm -o >/dev/null 2>&1; check "-o without path exit" 2 $?
"$brisel" a.asm b.asm >/dev/null 2>&1; check "two sources exit" 2 $?
cp hello.com keep.com
"$brisel" keep.com >/dev/null 2>&1; check "output would replace source" 2 $?
check "source kept" "$(od -An -tx1 hello.com)" "$(od -An -tx1 keep.com)"
"$brisel" hello.asm -o $'caf\xe9.com' >/dev/null 2>&1; rc=$?
check "output path not UTF-8" "2 no" "$rc $(ls | grep -q '^caf' && echo yes || echo no)"
printf 'nop\n' > noext
"$brisel" noext >/dev/null 2>&1; check "no extension" "90" "$(od -An -tx1 noext.com | tr -d ' \n')"

printf 'db 7\r\n' > lib.inc
printf 'org $0100\r\nstart: mov ah,$09\r\ninclude lib.inc\r\njmp @start\r\ndb "0123456789AB"\r\nrb 4\r\nnop\r\n' > list.asm
"$brisel" list.asm -l list.lst -M list.d >/dev/null; rc=$?
check "listing exit" 0 $rc
expected='     1 0000                     org $0100
     2 0100 B409                start: mov ah,$09
     3                          include lib.inc
     1 0102 07                  <1> db 7
     4 0103 EBFB                jmp @start
     5 0105 303132333435363738- db "0123456789AB"
     5 010E 394142
     6 0111 <res 0004>          rb 4
     7 0115 90                  nop
     8 0116'
check "listing" "$expected" "$(cat list.lst)"
check "make rule" "$(printf 'list.com: list.asm lib.inc\n\nlib.inc:')" "$(cat list.d)"
rm -f list.lst list.d
# Empty and comment lines, in the source and in an include file, stand at the offset of the
# statement after them.
printf 'db 7\r\n; note\r\n\r\n' > blanks.inc
printf 'org $0100\r\nstart: mov ah,$09\r\n; a comment\r\ninclude blanks.inc\r\njmp @start\r\n\r\nnop\r\n' > blanks.asm
"$brisel" blanks.asm -l blanks.lst >/dev/null; rc=$?
expected='     1 0000                     org $0100
     2 0100 B409                start: mov ah,$09
     3 0102                     ; a comment
     4                          include blanks.inc
     1 0102 07                  <1> db 7
     2 0103                     <1> ; note
     3 0103                     <1>
     5 0103 EBFB                jmp @start
     6 0105
     7 0105 90                  nop
     8 0106'
check "listing of blank lines" "0 $expected" "$rc $(cat blanks.lst)"
rm -f blanks.lst
# Lines as long as a source line gets, and characters of the code page, come through whole; a
# line with a lone label colon is a blank one too, at the offset of the statement after it.
long=$(printf 'x%.0s' $(seq 300))
printf 'nop     ; \xef\xf0\xe8\r\nnop ; %s\r\n  :  ; c\r\nnop\r\n' "$long" > rows.asm
"$brisel" rows.asm -l rows.lst >/dev/null; rc=$?
expected="$(printf '%-32s%s\n' '     1 0000 90' 'nop     ; при' '     2 0001 90' "nop ; $long" \
  '     3 0002' '  :  ; c' '     4 0002 90' 'nop')
     5 0003"
check "listing of long and code page lines" "0 $expected" "$rc $(cat rows.lst)"
rm -f rows.lst
printf 'jmp @nowhere\r\n' > nolist.asm
"$brisel" nolist.asm -l nolist.lst -M nolist.d >/dev/null 2>&1
check "failed compile writes no listing" "no no" "$([ -e nolist.lst ] && echo yes || echo no) $([ -e nolist.d ] && echo yes || echo no)"
"$brisel" hello.asm -l hello.asm >/dev/null 2>&1; check "listing would replace source" 2 $?

# The source, an include file or another output named otherwise than as written is the same file.
printf 'frob\r\n' > broken.asm
ln -s broken.asm broken-link.com
for output in ./broken.asm broken-link.com "$work/broken.asm"; do
  "$brisel" broken.asm -o "$output" >/dev/null 2>&1; rc=$?
  check "output $output is the source: exit" 2 $rc
  check "output $output is the source: source kept" "frob" "$(tr -d '\r\n' < broken.asm)"
done
"$brisel" hello.asm -o two.com -l ./two.com >/dev/null 2>&1; check "two outputs at one path" 2 $?
printf 'org $0100\r\ninclude lib.inc\r\n' > uses.asm
err=$("$brisel" uses.asm -o ./lib.inc 2>&1 >/dev/null); rc=$?
check "output names an include: exit" 1 $rc
check "output names an include" "brisel: the output would replace the include file lib.inc" "$err"
"$brisel" uses.asm -l lib.inc -M uses.d >/dev/null 2>&1; rc=$?
check "listing names an include: exit" 1 $rc
check "listing names an include: nothing left" "no no" \
  "$([ -e uses.com ] && echo yes || echo no) $([ -e uses.d ] && echo yes || echo no)"
check "include kept" "db 7" "$(tr -d '\r\n' < lib.inc)"

exists() { [ -e "$1" ] && echo yes || echo no; }

# Standard input is a file that the compile reads: redirected from the output, it is refused.
printf 'frob\r\n' > sin.asm
"$brisel" - -o sin.asm < sin.asm >/dev/null 2>&1; rc=$?
check "stdin is the output: exit" 2 $rc
check "stdin is the output: source kept" "frob" "$(tr -d '\r\n' < sin.asm)"
cp hello.asm sin-good.asm
"$brisel" - -o ./sin-good.asm -l x.lst < sin-good.asm >/dev/null 2>&1; rc=$?
check "stdin is the output of a good compile: exit" 2 $rc
check "stdin is the output of a good compile: source kept" "$(cat hello.asm)" "$(cat sin-good.asm)"

# Standard input that cannot be read is a usage error, not an empty program.
"$brisel" - -o empty.com < inc >/dev/null 2>&1; rc=$?
check "stdin a folder" "2 no" "$rc $(exists empty.com)"
"$brisel" - -o empty.com <&- >/dev/null 2>&1; rc=$?
check "stdin closed" "2 no" "$rc $(exists empty.com)"

# A leading dot starts a name, not an extension.
printf 'nop\n' > .prog
"$brisel" .prog >/dev/null 2>&1; check ".prog" "0 90" "$? $(od -An -tx1 .prog.com | tr -d ' \n')"
rm -f .prog.com
"$brisel" ./.prog >/dev/null 2>&1; check "./.prog" "0 90" "$? $(od -An -tx1 .prog.com | tr -d ' \n')"

# A failed write to standard output is a failure.
if [ -c /dev/full ]; then
  "$brisel" --encode 'mov ax,bx' > /dev/full 2>/dev/null; check "stdout full: exit" 1 $?
else
  echo "not run here: standard output on a full device (no /dev/full)"
fi

# Files that cannot be written or read are named with the system's reason.
err=$("$brisel" hello.asm -l "$work/no/x.lst" 2>&1 >/dev/null); rc=$?
check "unwritable listing" "1 brisel: cannot write $work/no/x.lst: No such file or directory" "$rc $err"
check "unwritable listing takes the output away" "no" "$(exists hello.com)"
printf 'nop\r\ninclude /proc/self/mem\r\n' > mem.asm
err=$("$brisel" mem.asm 2>&1 >/dev/null)
check "unreadable include" \
  "mem.asm:2:9: error: Ошибка ввода-вывода файла: cannot read /proc/self/mem: Input/output error" \
  "$err"

# Make has no way to write a line break in a name.
printf 'nop\n' > 'line
break.asm'
err=$("$brisel" 'line
break.asm' -M lb.d 2>&1 >/dev/null); rc=$?
check "line break in a make rule: exit" 1 $rc
check "line break in a make rule: nothing left" "no no" "$(exists lb.d) $(exists 'line
break.com')"
case "$err" in *"make cannot spell a line break"*) ;; *) check "line break in a make rule: message" "a message" "$err" ;; esac

# A current folder whose name is no UTF-8: includes are found, the make rule names them.
mkdir $'caf\xe9'
(
  cd $'caf\xe9' || exit 1
  printf 'include lib.inc\r\nnop\r\n' > m.asm
  printf 'db 7\r\n' > lib.inc
  "$brisel" m.asm -M m.d >/dev/null 2>&1
  echo "$? $(od -An -tx1 m.com | tr -d ' \n') $(cat m.d | tr '\n' '|')"
) > caf.result
check "folder not UTF-8" "0 0790 m.com: m.asm lib.inc||lib.inc:|" "$(cat caf.result)"

# A listing that does not fit on the disk: nothing of it is left, and the output goes too.
if [ "$(id -u)" = 0 ] && unshare --mount --propagation private true 2>/dev/null; then
  mkdir disk
  for i in $(seq 3000); do printf 'nop\r\n'; done > big.asm
  unshare --mount --propagation private bash -c '
    mount -t tmpfs -o size=64k tmpfs disk || exit
    "$1" big.asm -o disk/big.com -l disk/big.lst 2>&1 >/dev/null
    echo "exit $?"
    ls -A disk' sh "$brisel" > disk.result
  check "full disk" "$(printf 'brisel: cannot write disk/big.lst: No space left on device\nexit 1')" \
    "$(cat disk.result)"
else
  echo "not run here: a listing on a full disk (needs root to mount a 64 KiB tmpfs)"
fi

# A compile killed at any moment leaves the old output or the whole new one, never a part.
awk 'BEGIN { print "org $0100\r"
  for (i = 0; i < 30000; i++) { r = i % 6
    if (r == 0) printf "l%d: mov ax,bx\r\n", i; else if (r == 1) printf "x%d:\r\n", i
    else if (r == 2) printf "jne @l%d\r\n", i - 2 - (i - 2) % 6
    else if (r == 3) print "; a comment\r"; else print "nop\r" } }' > kill.asm
"$brisel" kill.asm -o whole.com >/dev/null; check "the program to kill compiles" 0 $?
partial=""
for ms in $(seq 1 24); do
  echo old > kill.com
  timeout -s KILL "$(printf '0.%03d' $((ms / 2)))$((ms % 2 * 5))" "$brisel" kill.asm -o kill.com \
    >/dev/null 2>&1
  if ! cmp -s kill.com whole.com && [ "$(cat kill.com 2>/dev/null)" != old ]; then
    partial="$partial $ms"
  fi
done
check "killed compiles leave no partial output (at half-milliseconds)" "" "$partial"

# A large source is read from the file a piece of lines at a time, its line ends made as a copied
# source's are (a lone CR, a last line without one); the listing and the messages read it again,
# and show what a copied source shows.
awk 'BEGIN { print "org $0100\r"
  for (i = 0; i < 16000; i++) { r = i % 4
    if (r == 0) printf "l%d: mov ax,bx\r\n", i; else if (r == 1) printf "jne @l%d\r\n", i - 1
    else if (i == 10002) printf "nop\rinc ax\r\n"
    else print "; a comment line, long enough to fill the pages of a large file\r" }
  printf "ret" }' > big.asm
sed 's/^ret$/frob/' big.asm > bigbad.asm
"$brisel" big.asm -o big.com -l big.lst >/dev/null; rc=$?
"$brisel" - -o pipe.com -l pipe.lst < big.asm >/dev/null
check "large source: exit" 0 $rc
check "large source: output as copied" "$(od -An -tx1 pipe.com | md5sum)" "$(od -An -tx1 big.com | md5sum)"
check "large source: listing as copied" "$(md5sum < pipe.lst)" "$(md5sum < big.lst)"
err=$("$brisel" bigbad.asm -o bad.com 2>&1 >/dev/null)
check "large source: message" "bigbad.asm:16003:1: error: Неизвесная инструкция: frob" "$err"

# Include files: the current directory, then the source's folder, then each -I folder in order;
# the make rule names the files found.
mkdir -p search/src search/one search/two
cd search
printf 'include a.inc\r\ninclude b.inc\r\ninclude c.inc\r\n' > src/main.asm
printf 'db 5\r\n' > a.inc
printf 'db 1\r\n' > src/a.inc
printf 'db 2\r\n' > one/b.inc
printf 'db 9\r\n' > two/b.inc
printf 'db 3\r\n' > two/c.inc
"$brisel" src/main.asm -I one -Itwo -o s.com -M s.d >/dev/null 2>&1; rc=$?
check "include search order" "0 05 02 03" "$rc$(od -An -tx1 s.com)"
check "include search make rule" \
  "$(printf 's.com: src/main.asm a.inc one/b.inc two/c.inc\n\na.inc:\n\none/b.inc:\n\ntwo/c.inc:')" \
  "$(cat s.d)"
rm a.inc
"$brisel" src/main.asm -I two -I one -o s.com >/dev/null 2>&1; rc=$?
check "include from the source folder, -I in the order given" "0 01 09 03" "$rc$(od -An -tx1 s.com)"
err=$("$brisel" src/main.asm -o s.com 2>&1 >/dev/null); rc=$?
check "include found in no folder" "1 src/main.asm:2:9: error: Файл не найден: b.inc
src/main.asm:3:9: error: Файл не найден: c.inc" "$rc $err"
"$brisel" src/main.asm -I >/dev/null 2>&1; check "-I without a folder" 2 $?
cd "$work"

# Every error of the source, in source order, at its column, with the notes for the usual traps;
# the exit status is that of one failure.
printf 'lib: db 1\r\nmov\tax,bx\r\n' > traps.inc
printf '%s\r\n' 'start:  MOV ax,bx' 'rep movsb' 'mov dx,msg' 'mov al,0x10' 'mov al,b[bx+$05]' \
  'mov ax,-1' 'dw 1,2' 'include traps.inc' 'lib: nop' 'msg: db "hi",0' 'jmp @nowhere' > traps.asm
err=$("$brisel" traps.asm 2>&1 >/dev/null); rc=$?
expected="traps.asm:1:9: error: Неизвесная инструкция: MOV
traps.asm:1:9: note: mnemonics are lower case: write 'mov', not 'MOV'
traps.asm:2:1: error: Неизвесная инструкция: rep
traps.asm:2:1: note: a prefix is one word with its instruction, joined by '_': write 'rep_movsb', not 'rep movsb'
traps.asm:3:5: error: Неправильная комбинация операндов: dx,msg
traps.asm:3:8: note: 'msg' is a label: its address is written '@msg'
traps.asm:4:5: error: Неправильная комбинация операндов: al,0x10
traps.asm:4:8: note: hexadecimal numbers start with '\$': write '\$10', not '0x10'
traps.asm:5:8: error: Неправильный синтаксис операнда памяти: b[bx+\$05]
traps.asm:5:13: note: inside brackets numbers are hexadecimal digits alone: write '05', not '\$05'
traps.asm:6:5: error: Неправильная комбинация операндов: ax,-1
traps.asm:6:8: note: negative numbers are not accepted: write '-1' as '\$FFFF' (a word) or '\$FF' (a byte)
traps.asm:7:4: error: Неправильная комбинация операндов: 1,2
traps.asm:7:6: note: dw takes one value: write a dw line for each value
traps.asm:9:1: error: Символ уже существует: lib
traps.inc:1:1: note: first defined here
traps.asm:11:5: error: Символ не найден: @nowhere
traps.inc:2:1: error: Неизвесная инструкция: mov	ax,bx
traps.inc:2:4: note: a tab does not separate the parts of a statement: use blanks"
check "several errors: exit" 1 $rc
check "several errors with their notes" "$expected" "$err"

# After 100 errors the list stops, and says so; the error of the result (the last code statement,
# as pass 2 leaves it) is listed all the same, in the last place.
for i in $(seq 150); do printf 'frob%d\r\n' "$i"; done > many.asm
err=$("$brisel" many.asm 2>&1 >/dev/null); rc=$?
check "many errors: exit" 1 $rc
check "many errors: 100 listed" 100 "$(printf '%s\n' "$err" | grep -c ': error: ')"
check "many errors: the 99th" "many.asm:99:1: error: Неизвесная инструкция: frob99" \
  "$(printf '%s\n' "$err" | grep ': error: ' | sed -n 99p)"
check "many errors: the last listed" "many.asm:150:1: error: Неизвесная инструкция: frob150" \
  "$(printf '%s\n' "$err" | grep ': error: ' | tail -1)"
check "many errors: the last line" "brisel: stopped after 100 errors" "$(printf '%s\n' "$err" | tail -1)"

echo "$((checks - failures)) passed, $failures failed"
[ $failures -eq 0 ]
