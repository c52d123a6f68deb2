#pragma once
// The program the editor starts with, and the text the library is handed.
#include <QString>

namespace sample {

// The seventeen lines of the sample program as the editor holds them: each ended by LF.
QString SampleProgram();

// The editor's text with each line break (LF, CR LF, a lone CR or a line separator) written as
// CR LF, the line end the library reads. Nothing is added or dropped otherwise.
QString LibraryText(const QString& editorText);

}  // namespace sample
