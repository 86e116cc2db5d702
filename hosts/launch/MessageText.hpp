#pragma once
// Text that a message repeats from outside the program (a file's name, the dynamic
// linker's error, which can carry bytes of a damaged file) made safe to print on a
// terminal: control bytes, NUL, DEL and bytes that are not well-formed UTF-8 (C1
// controls too) written as \xNN, the rest as it is.

#include <string>
#include <string_view>

namespace pc {

std::string printableMessage(std::string_view text);

}  // namespace pc
