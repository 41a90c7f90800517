#pragma once

#include <string>
#include <string_view>

#include "env/hive.h"

// The registry export text format, parsed into a hive and formatted from one.
namespace kestrine {

// The export text format: "Windows Registry Editor Version 5.00", then sections
// [<root>\<key path>] with "name"=value lines ("@" for the default value). rootName is
// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE"; sections under another root are an error.
// Input may be UTF-8 (with or without a byte-order mark) or UTF-16LE with a byte-order mark.
// Raises ERegistryException with the line number for text it cannot parse.
Hive ParseRegFile(std::string_view bytes, std::string_view rootName);
// UTF-8 with no byte-order mark, CRLF line ends as regedit writes them.
std::string FormatRegFile(const Hive& hive, std::string_view rootName);

}  // namespace kestrine
