/*
 * Holds the program's texts in one fixed table and finds them by number. A result code first goes
 * through a second table that turns it into a text number, which is then looked up like any other.
 * The views point into string literals, so they stay valid for the whole run and callers need not
 * copy them.
 */
#include "library/strings/StringTable.h"

namespace brisel {
namespace {

struct Entry {
  int id;
  std::u16string_view text;
};

constexpr Entry kTexts[] = {
    {101, u"Запуск"},
    {102, u"Закрыть"},
    {103, u"Компиляция удалась."},
    {104, u" байт записано."},
    {105, u"Невозможно завершить компиляцию."},
    {106, u"Ошибка"},
    {107, u"Неизвесная инструкция"},
    {108, u"Неправильная комбинация операндов"},
    {109, u"Символ не найден"},
    {110, u"Неправильный синтаксис операнда памяти"},
    {111, u"Неправильный синтаксис операнда"},
    {112, u"Отсутствие конечной кавычки"},
    {113, u"Значение не из диапазона"},
    {114, u"Не может найти включенный файл"},
    {115, u"Файл не найден"},
    {116, u"Символ уже существует"},
    {117, u"Строка №"},
    {118, u"Ошибка ввода-вывода файла"},
    {119, u"Превышен предел размера программы"},
    {120,
     u"Для запуска программ DOS нужен DOSBox.\nУстановите его командой\napt-get install dosbox"},
};

}  // namespace

std::u16string_view LoadText(int id) {
  for (const Entry& e : kTexts) {
    if (e.id == id) return e.text;
  }
  return {};
}

std::u16string_view ResultCodeMessage(ErrorCode code) {
  // Text 117 is skipped because it is the line label that frmResult builds into its message, so
  // the text number can't be computed from the code by a fixed offset.
  constexpr struct {
    ErrorCode code;
    int text;
  } kMessages[] = {
      {ErrorCode::UnknownInstruction, 107}, {ErrorCode::BadOperands, 108},
      {ErrorCode::SymbolNotFound, 109},     {ErrorCode::BadMemorySyntax, 110},
      {ErrorCode::BadOperandSyntax, 111},   {ErrorCode::MissingQuote, 112},
      {ErrorCode::ValueOutOfRange, 113},    {ErrorCode::NestedInclude, 114},
      {ErrorCode::FileNotFound, 115},       {ErrorCode::SymbolDuplicated, 116},
      {ErrorCode::FileIoError, 118},        {ErrorCode::SizeLimitExceeded, 119},
  };
  for (const auto& m : kMessages) {
    if (m.code == code) return LoadText(m.text);
  }
  return {};
}

std::u16string_view ResultCodeMessage(std::int32_t code) {
  return ResultCodeMessage(static_cast<ErrorCode>(code));
}

}  // namespace brisel
