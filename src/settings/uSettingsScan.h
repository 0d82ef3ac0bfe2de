// The settings file read as a stream: its bytes go through one small buffer,
// are decoded to UTF-8 as they come and scanned line by line, and the read
// stops where the first Setup section ends. Only the value texts of the keys
// the plug-in reads are kept.
#pragma once

#include <cstddef>
#include <string>

#include "settings/uSettingValues.h"

// A file starts through a buffer of SettingsSmallBufferBytes on the stack;
// one that outgrows it goes on through SettingsReadBufferBytes on the heap.
inline constexpr std::size_t SettingsSmallBufferBytes = 2048;
inline constexpr std::size_t SettingsReadBufferBytes = 65536;

// Opens the regular file at Path for reading (UTF-8, relative to the current
// directory; symbolic links followed): a descriptor, or -1 when the path is
// empty, names nothing or anything but a regular file, or cannot be opened.
// Never blocks, creates nothing.
int OpenSettingsFile(const std::string& Path);

// The values the whole-text look-up (SettingValuesInText) finds in the
// decoded text of the file at Path, read through a buffer of BufferBytes (at
// least 4; the first SettingsSmallBufferBytes of it on the stack, all of it
// on the heap once the file outgrows those). A file that cannot be read to the end of the
// first Setup section gives no values. An integer key's value may come back
// shortened where that cannot change how it reads (runs of more than 64
// zeros, text too long to be any valid integer), so that only GreltPers's
// text grows with the file. May throw std::bad_alloc.
TSettingValues ScanSettingsFile(const std::string& Path, std::size_t BufferBytes = SettingsReadBufferBytes);
