#include "SettingsFile.h"

#include "ErrorReport.h"
#include "FileFailure.h"
#include "uFileRourtin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

namespace zelmora {

namespace {

constexpr const char* SettingsName = "Setting.ini";

// A settings file holds fifteen short lines; anything this large is not one.
constexpr std::int64_t LargestSettingsFile = 16 * 1024 * 1024;
constexpr std::size_t ReadBlockSize = 64 * 1024;

std::string& PathForTesting()
{
    static std::string path;
    return path;
}

bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// A folder of the installed system (/usr/bin, /opt/...): even where the
// running user may write there (root), a settings file there would be shared
// by every user of the machine.
bool IsSystemFolder(const std::string& folder)
{
    static constexpr std::string_view Roots[] = {"/usr", "/bin", "/sbin", "/lib", "/opt", "/etc"};
    const std::string clean = std::filesystem::path(folder).lexically_normal().string();
    return std::any_of(std::begin(Roots), std::end(Roots), [&](std::string_view root) {
        return clean.starts_with(root) && (clean.size() == root.size() || clean[root.size()] == '/');
    });
}

bool CanWriteFolder(const std::string& folder)
{
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

[[noreturn]] void Fail(const char* what, const std::string& path, const QString& reason)
{
    throw Error(QStringLiteral("%1 \"%2\": %3")
                    .arg(QLatin1String(what), QFile::decodeName(path.c_str()), reason));
}

} // namespace

std::string SettingsFilePath(const SettingsPlaces& places, const std::function<bool(const std::string&)>& writable)
{
    const std::string beside = places.ProgramFolder + '/' + SettingsName;
    if (Exists(beside) || (!IsSystemFolder(places.ProgramFolder) && writable(places.ProgramFolder)))
        return beside;
    return places.UserFolder + '/' + SettingsName;
}

SettingsPlaces CurrentSettingsPlaces()
{
    SettingsPlaces places;
    places.ProgramFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as for every XDG folder.
    const QString base = !configHome.isEmpty() && configHome.startsWith('/')
                             ? QFile::decodeName(configHome)
                             : QDir::homePath() + QStringLiteral("/.config");
    places.UserFolder = QFile::encodeName(base + QStringLiteral("/zelmora")).toStdString();
    return places;
}

std::string CurrentSettingsFile()
{
    if (!PathForTesting().empty())
        return PathForTesting();
    return SettingsFilePath(CurrentSettingsPlaces(), CanWriteFolder);
}

void SetSettingsFileForTesting(const std::string& path)
{
    PathForTesting() = path;
}

std::optional<SettingsText> ReadSettingsFile(const std::string& path)
{
    if (!Exists(path))
        return std::nullopt;
    FileError error;
    // A FIFO or device is refused here at once, never waited on.
    const FileHandle file = OpenForReading(path, &error);
    if (!file.IsOpen()) {
        if (!error)
            error.Errno = EISDIR;
        Fail("Cannot read the settings file", path, FailureReason(error));
    }
    if (FileSize64(file) > LargestSettingsFile)
        Fail("Cannot read the settings file", path, QStringLiteral("too large for a settings file"));
    // Read in pieces: the reader keeps only what a lookup can find, so memory
    // stays small whatever the file holds.
    SettingsReader reader;
    std::vector<std::uint8_t> block(ReadBlockSize);
    std::int64_t total = 0;
    for (;;) {
        const std::int64_t read = ReadFile(file, block.data(), block.size(), &error);
        if (read < 0)
            Fail("Cannot read the settings file", path, FailureReason(error));
        if (read == 0)
            break;
        total += read;
        if (total > LargestSettingsFile)   // grown while being read
            Fail("Cannot read the settings file", path, QStringLiteral("too large for a settings file"));
        reader.Feed(std::string_view(reinterpret_cast<const char*>(block.data()), std::size_t(read)));
    }
    return reader.Finish();
}

void WriteSettingsFile(const std::string& path, const std::string& bytes)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code made;
    if (!folder.empty() && !std::filesystem::exists(folder, made)) {
        std::filesystem::create_directories(folder, made);
        if (made)
            Fail("Cannot write the settings file", path, QString::fromLocal8Bit(made.message()));
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, made);
    }
    FileError error;
    // Only a regular file (or a link to one) is replaced: a FIFO or device of
    // that name is refused, never opened and waited on.
    OutputFile file = OutputFile::Create(path, &error, DestKind::RegularOnly);
    if (!file.IsOpen())
        Fail("Cannot write the settings file", path, FailureReason(error));
    if (!WriteFile(file.Handle(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &error)
        || !file.Commit(&error))
        Fail("Cannot write the settings file", path, FailureReason(error));
}

QString BadSettingMessage(const std::string& path, std::u16string_view key, const std::optional<std::u16string>& value)
{
    const QString name = QString::fromUtf16(key.data(), qsizetype(key.size()));
    const QString what = value
        ? QStringLiteral("the value of %1, \"%2\", is not a whole number").arg(name, QString::fromStdU16String(*value))
        : QStringLiteral("%1 is missing").arg(name);
    return QStringLiteral("Bad settings file \"%1\": %2").arg(QFile::decodeName(path.c_str()), what);
}

} // namespace zelmora
