// What the Windows test programs share: the files beside them and the bytes of a file or a name.
#pragma once

#include <filesystem>
#include <string>

// The path of `name` in the directory of the running program.
std::wstring Sibling(const wchar_t* name);

// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);

// `text` in UTF-8.
std::string Utf8(const std::wstring& text);
