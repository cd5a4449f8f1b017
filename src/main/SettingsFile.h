#pragma once

// Where Setting.ini lives, and reading and writing it whole. What the values
// mean is the main window's business; what the bytes say is SettingsText's.

#include "SettingsText.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelmora {

// The two folders the settings file may live in.
struct SettingsPlaces {
    std::string ProgramFolder;  // the folder of the program's executable
    std::string UserFolder;     // $XDG_CONFIG_HOME/zelmora, by default ~/.config/zelmora
};

// The settings file: "Setting.ini" in the program's folder when a file of
// that name is there or the folder can be written (a portable copy), else in
// the user's folder. writable tells whether a folder can be written.
std::string SettingsFilePath(const SettingsPlaces& places, const std::function<bool(const std::string&)>& writable);

// The folders of this run.
SettingsPlaces CurrentSettingsPlaces();

// The settings file of this run; a path set for testing takes its place.
std::string CurrentSettingsFile();

// Test seam: the settings file to use instead of the real one; empty
// restores the real one.
void SetSettingsFileForTesting(const std::string& path);

// Nothing when there is no file of that name. Throws Error with a message
// for the user when it is there but cannot be read (a folder, a FIFO or
// device, no permission, far too large to be a settings file). Reads in
// pieces: memory stays within a few MiB whatever the file holds.
std::optional<SettingsText> ReadSettingsFile(const std::string& path);

// Replaces the file with bytes, whole or not at all: written to a temporary
// file in its folder (created when missing) and renamed into place. A link is
// followed only to a regular file; a FIFO or device, or a link to one, is
// refused and never waited on. Throws Error with a message for the user on
// failure.
void WriteSettingsFile(const std::string& path, const std::string& bytes);

// The message for a value of the settings file that cannot be used: it names
// the file and the key, and the value when there is one (nothing: missing).
QString BadSettingMessage(const std::string& path, std::u16string_view key, const std::optional<std::u16string>& value);

} // namespace zelmora
