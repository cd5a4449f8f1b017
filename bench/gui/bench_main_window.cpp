// Times the real main window on the offscreen platform: opening an 8 MiB
// file until its text is painted (80-character lines, and one single line),
// a code page switch on it, a switch of the interface to Arabic with it
// loaded, and "Save As..." of a large file, set against
// zelmora-convert on the same file. Each measurement runs in a process of
// its own so that its peak memory (the child's maximum resident size) is
// its own.
//
// Usage: bench_main_window [--size-mib N] [--convert PATH]
//   --size-mib   size of the file saved (default 1024)
//   --convert    the zelmora-convert binary (default: beside this program)
// The files are made in a fresh folder under $TMPDIR (or /tmp) and removed
// at the end.

#include "CommonDialogs.h"
#include "SettingsFile.h"
#include "TextView.h"
#include "fMain.h"
#include "fMsg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QWindow>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t ViewFileSize = 8 * 1024 * 1024;
constexpr double ViewGoal = 0.3;            // seconds per step, as for the text view alone
constexpr double SaveRatioGoal = 1.2;       // the window's save against zelmora-convert
constexpr double MemoryGrowthGoalMiB = 8;   // peak growth from the small save to the large one
constexpr int Rounds = 3;                   // best of

// ---------------------------------------------------------------- files

// Bytes that NAFITHA turns into Arabic letters, and spaces between words;
// CR LF after every 78 characters when lines is set.
std::vector<std::uint8_t> MakeText(std::size_t size, bool lines, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    int column = 0;
    int word = 0;
    int wordLength = 4;
    while (bytes.size() < size) {
        if (lines && column == 78) {
            bytes.push_back('\r');
            bytes.push_back('\n');
            column = 0;
            continue;
        }
        if (word == wordLength) {
            bytes.push_back(' ');
            word = 0;
            wordLength = 2 + static_cast<int>(random() % 7);
        } else {
            bytes.push_back(static_cast<std::uint8_t>(0xA1 + random() % 0x5E));
            ++word;
        }
        ++column;
    }
    bytes.resize(size);
    return bytes;
}

void WriteFile(const fs::path& name, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// size bytes: one random text block of 1 MiB over and over.
void WriteLargeFile(const fs::path& name, std::uint64_t size)
{
    const std::vector<std::uint8_t> block = MakeText(1024 * 1024, true, 7);
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    for (std::uint64_t done = 0; done < size; done += block.size())
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), size - done)));
}

// ---------------------------------------------------------------- child side

long PeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The window shown as the program shows it; messages are closed at once.
struct Window {
    zelmora::TfrmMain w;
    Window()
    {
        zelmora::TfrmMsg::SetShowHook([](zelmora::TfrmMsg& form) { form.close(); });
        w.show();
        while (!w.windowHandle() || !w.windowHandle()->isExposed())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void Paint()
    {
        w.txt->viewport()->repaint();
        QCoreApplication::processEvents();
    }

    void Pick(int index)
    {
        w.cmpCodePage->setCurrentIndex(index);
        emit w.cmpCodePage->activated(index);
    }
};

double Seconds(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e9;
}

// Opens file and switches it to NAFITHA; prints "open" and "switch" times.
int ChildView(const char* file)
{
    Window window;
    const double open = Seconds([&] {
        window.w.OpenFile(QString::fromLocal8Bit(file));
        window.Paint();
    });
    // Somewhere in the middle, as a reader would stand.
    window.w.txt->lineScroll(window.w.txt->lineCount() / 2);
    window.w.txt->setSelStart(window.w.txt->lineIndex(window.w.txt->firstVisibleLine() + 2));
    window.w.txt->setSelLength(20);
    const double pick = Seconds([&] {
        window.Pick(1);
        window.Paint();
    });
    const double language = Seconds([&] {
        window.w.mnuArabic->trigger();
        window.Paint();
    });
    std::printf("open %.6f\nswitch %.6f\nlanguage %.6f\nchars %lld\n", open, pick, language,
                static_cast<long long>(window.w.txt->text().size()));
    return 0;
}

// Opens file under NAFITHA (the view shows its beginning), then times
// "Save As..." of it to dest.
int ChildSave(const char* file, const char* dest)
{
    Window window;
    window.Pick(1);
    window.w.OpenFile(QString::fromLocal8Bit(file));
    window.Paint();
    const long before = PeakKiB();
    zelmora::DialogResponder responder;
    responder.saveFile = [&](const zelmora::FileDialogRequest&) -> std::optional<QString> {
        return QString::fromLocal8Bit(dest);
    };
    const zelmora::ScopedDialogResponder scope(responder);
    const double save = Seconds([&] { window.w.mnuSaveAs->trigger(); });
    std::printf("save %.6f\npeak_before %ld\npeak_after %ld\n", save, before, PeakKiB());
    return 0;
}

// ---------------------------------------------------------------- parent side

struct ChildResult {
    std::map<std::string, double> values;
    double wallSeconds = 0;
    double peakMiB = 0;   // the child's maximum resident size
    bool ok = false;
};

// Runs argv with its standard output read back as "key value" lines.
ChildResult RunChild(const std::vector<std::string>& args)
{
    ChildResult result;
    int out[2];
    if (::pipe(out) != 0)
        return result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        std::_Exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakMiB = usage.ru_maxrss / 1024.0;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        const std::size_t space = line.find(' ');
        if (space != std::string::npos)
            result.values[line.substr(0, space)] = std::atof(line.c_str() + space + 1);
        pos = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

bool failed = false;

const char* Verdict(bool ok)
{
    failed = failed || !ok;
    return ok ? "ok" : "OVER GOAL";
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The windows never read or write a Setting.ini of the person running it.
    if (argc >= 3)
        zelmora::SetSettingsFileForTesting(std::string(argv[2]) + ".no-Setting.ini");
    if (argc >= 3 && std::strcmp(argv[1], "--child-view") == 0) {
        QApplication app(argc, argv);
        return ChildView(argv[2]);
    }
    if (argc >= 4 && std::strcmp(argv[1], "--child-save") == 0) {
        QApplication app(argc, argv);
        return ChildSave(argv[2], argv[3]);
    }

    std::uint64_t sizeMiB = 1024;
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::string convert = (fs::path(self).parent_path() / "zelmora-convert").string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size-mib") == 0)
            sizeMiB = std::strtoull(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--convert") == 0)
            convert = argv[i + 1];
    }
    if (::access(convert.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "zelmora-convert not found at %s (build it, or give --convert)\n", convert.c_str());
        return 2;
    }

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelmora-bench-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return 2;
    const fs::path work = pattern;

    std::printf("main window on the offscreen platform, %d rounds (best)\n\n", Rounds);
    std::printf("%-40s %9s %11s\n", "step", "time", "peak RSS");

    // Opening and switching, in both shapes.
    for (const bool lines : {true, false}) {
        const fs::path file = work / (lines ? "lines.txt" : "single.txt");
        WriteFile(file, MakeText(ViewFileSize, lines, 1));
        double open = 1e9, pick = 1e9, language = 1e9, peak = 0;
        for (int round = 0; round < Rounds; ++round) {
            const ChildResult r = RunChild({self, "--child-view", file.string()});
            if (!r.ok || r.values.at("chars") != double(ViewFileSize)) {
                std::printf("the view step failed\n");
                failed = true;
                break;
            }
            open = std::min(open, r.values.at("open"));
            pick = std::min(pick, r.values.at("switch"));
            language = std::min(language, r.values.at("language"));
            peak = std::max(peak, r.peakMiB);
        }
        const char* shape = lines ? "80-char lines" : "one line";
        std::printf("%-40s %7.3f s %7.1f MiB  %s\n", (std::string("open 8 MiB, ") + shape + ", painted").c_str(),
                    open, peak, Verdict(open < ViewGoal));
        std::printf("%-40s %7.3f s %11s  %s\n", (std::string("switch to NAFITHA, ") + shape).c_str(), pick, "",
                    Verdict(pick < ViewGoal));
        std::printf("%-40s %7.3f s %11s  %s\n", (std::string("switch to Arabic, ") + shape).c_str(), language, "",
                    Verdict(language < ViewGoal));
        fs::remove(file);
    }

    // Save As of a small and of the large file, and zelmora-convert on the large one.
    const std::uint64_t smallSize = 64ull << 20;
    const fs::path small = work / "small.dbf";
    const fs::path large = work / "large.dbf";
    const fs::path dest = work / "w_large.dbf";
    WriteLargeFile(small, smallSize);
    WriteLargeFile(large, sizeMiB << 20);

    double smallPeak = 0;
    for (int round = 0; round < Rounds; ++round) {
        const ChildResult r = RunChild({self, "--child-save", small.string(), dest.string()});
        smallPeak = std::max(smallPeak, r.peakMiB);
        fs::remove(dest);
    }

    double windowSave = 1e9, windowPeak = 0, cliSave = 1e9, cliPeak = 0, peakBeforeSave = 0, peakAfterSave = 0;
    for (int round = 0; round < Rounds; ++round) {
        // Alternate, so that both meet the same state of the page cache.
        const ChildResult cli = RunChild({convert, "-f", "NAFITHA", "-o", dest.string(), large.string()});
        if (!cli.ok || fs::file_size(dest) != (sizeMiB << 20))
            failed = true;
        cliSave = std::min(cliSave, cli.wallSeconds);
        cliPeak = std::max(cliPeak, cli.peakMiB);
        fs::remove(dest);
        ::sync();

        ChildResult window = RunChild({self, "--child-save", large.string(), dest.string()});
        if (!window.ok || fs::file_size(dest) != (sizeMiB << 20))
            failed = true;
        windowSave = std::min(windowSave, window.values["save"]);
        windowPeak = std::max(windowPeak, window.peakMiB);
        peakBeforeSave = std::max(peakBeforeSave, window.values["peak_before"] / 1024);
        peakAfterSave = std::max(peakAfterSave, window.values["peak_after"] / 1024);
        fs::remove(dest);
        ::sync();
    }
    const std::string size = std::to_string(sizeMiB) + " MiB";
    std::printf("%-40s %7.3f s %7.1f MiB\n", ("zelmora-convert -f NAFITHA, " + size).c_str(), cliSave, cliPeak);
    std::printf("%-40s %7.3f s %7.1f MiB  %s (%.2fx, goal %.1fx)\n", ("window Save As, " + size).c_str(), windowSave,
                windowPeak, Verdict(windowSave <= SaveRatioGoal * cliSave), windowSave / cliSave, SaveRatioGoal);
    std::printf("%-40s %9s %7.1f MiB\n", "window Save As, 64 MiB", "", smallPeak);
    std::printf("%-40s %9s %7.1f MiB  %s\n", ("peak growth 64 MiB -> " + size).c_str(), "", windowPeak - smallPeak,
                Verdict(windowPeak - smallPeak < MemoryGrowthGoalMiB));
    std::printf("%-40s %9s %7.1f MiB -> %.1f MiB\n", "window VmHWM before -> after the save", "", peakBeforeSave,
                peakAfterSave);

    fs::remove_all(work);
    return failed ? 1 : 0;
}
