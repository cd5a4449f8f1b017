// Times the text view with 8 MiB of Arabic text on the offscreen platform,
// in a window of the main window's client size, for two shapes of text: a
// line break every 80 characters, and no line break at all. For each shape:
// the first paint after loading, Ctrl+End, Home, End, Shift+Home, Up, select all + copy, word wrap on
// and off, and a second load of the same length (a code page switch); then
// the peak memory of the process.
//
// Usage: bench_textview [lines|single|unspaced|breaks]...   (default: lines single)
//   unspaced: one line of letters without spaces; breaks: only line ends.

#include "AnsiCodePage.h"
#include "TextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int TextLength = 8 * 1024 * 1024;  // the program's largest text
constexpr double Goal = 0.3;                 // seconds per step

// Arabic letters of Windows-1256.
const std::vector<std::uint8_t> Letters = {
    0xC7, 0xC8, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD8,
    0xD9, 0xDA, 0xDB, 0xDD, 0xDE, 0xDF, 0xE1, 0xE3, 0xE4, 0xE5, 0xE6, 0xEC, 0xED, 0xC9, 0xC1, 0xC3};

enum class Shape { Lines, Single, Unspaced, Breaks };

// Words of 2 to 8 letters; CR LF after every 78 characters for Lines.
std::vector<std::uint8_t> MakeBytes(Shape shape, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(TextLength);
    if (shape == Shape::Breaks) {
        // Nothing but line ends: LF, CR LF and CR mixed.
        const char* ends[] = {"\n", "\r\n", "\r"};
        while (static_cast<int>(bytes.size()) < TextLength) {
            for (const char* c = ends[random() % 3]; *c; ++c)
                bytes.push_back(static_cast<std::uint8_t>(*c));
        }
        bytes.resize(TextLength);
        return bytes;
    }
    int column = 0;
    int word = 0;
    int wordLength = 3;
    while (static_cast<int>(bytes.size()) < TextLength) {
        if (shape == Shape::Lines && column == 78) {
            bytes.push_back('\r');
            bytes.push_back('\n');
            column = 0;
            continue;
        }
        if (word == wordLength && shape != Shape::Unspaced) {
            bytes.push_back(' ');
            word = 0;
            wordLength = 2 + static_cast<int>(random() % 7);
        } else {
            bytes.push_back(Letters[random() % Letters.size()]);
            ++word;
        }
        ++column;
    }
    bytes.resize(TextLength);
    return bytes;
}

QString Decode(const std::vector<std::uint8_t>& bytes)
{
    return QString::fromStdU16String(zelmora::AnsiToUtf16(bytes.data(), bytes.size()));
}

long PeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool failed = false;

void Report(const char* shape, const char* step, double seconds)
{
    const bool ok = seconds < Goal;
    failed = failed || !ok;
    std::printf("%-9s %-26s %8.3f s  %s\n", shape, step, seconds, ok ? "ok" : "OVER GOAL");
    std::fflush(stdout);
}

double Time(zelmora::TextView& view, const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    view.viewport()->repaint();
    QCoreApplication::processEvents();
    return timer.elapsed() / 1000.0;
}

void Run(Shape shape, zelmora::TextView& view)
{
    const char* name = shape == Shape::Lines    ? "lines"
                       : shape == Shape::Single ? "single"
                       : shape == Shape::Breaks ? "breaks"
                                                : "unspaced";
    QString text = Decode(MakeBytes(shape, 1));
    QString other = Decode(MakeBytes(shape, 2));  // the same shape in other letters

    Report(name, "first paint after setText", Time(view, [&] {
               view.beginUpdate();
               view.setText(text);
               view.endUpdate();
           }));
    Report(name, "Ctrl+End", Time(view, [&] {
               QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
               QApplication::sendEvent(&view, &press);
               QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
               QApplication::sendEvent(&view, &release);
           }));
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, modifiers);
        QApplication::sendEvent(&view, &release);
    };
    Report(name, "Home", Time(view, [&] { key(Qt::Key_Home); }));
    Report(name, "End", Time(view, [&] { key(Qt::Key_End); }));
    Report(name, "Shift+Home", Time(view, [&] { key(Qt::Key_Home, Qt::ShiftModifier); }));
    Report(name, "Up", Time(view, [&] { key(Qt::Key_Up); }));
    Report(name, "select all + copy", Time(view, [&] {
               view.selectAll();
               view.copy();
           }));
    auto setWrap = [&](bool on) {
        // As the window does it: keep the selection across the switch.
        const int start = view.selStart();
        const int length = view.selLength();
        view.beginUpdate();
        view.setWordWrap(on);
        view.setSelStart(start);
        view.setSelLength(length);
        view.endUpdate();
    };
    view.setSelStart(TextLength / 2);
    view.setSelLength(10);
    Report(name, "word wrap on", Time(view, [&] { setWrap(true); }));
    Report(name, "word wrap off", Time(view, [&] { setWrap(false); }));
    Report(name, "code page switch (reload)", Time(view, [&] {
               const int start = view.selStart();
               const int length = view.selLength();
               const int first = view.firstVisibleLine();
               view.beginUpdate();
               view.setText(other);
               view.endUpdate();
               view.lineScroll(first);
               view.setSelStart(start);
               view.setSelLength(length);
           }));
    view.setWordWrap(true);
    Report(name, "reload with word wrap", Time(view, [&] {
               const int first = view.firstVisibleLine();
               view.beginUpdate();
               view.setText(text);
               view.endUpdate();
               view.lineScroll(first);
           }));
    Report(name, "Ctrl+End with word wrap", Time(view, [&] {
               QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
               QApplication::sendEvent(&view, &press);
           }));
    view.setWordWrap(false);
    view.clear();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::vector<Shape> shapes;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        shapes.push_back(arg == "single"     ? Shape::Single
                         : arg == "unspaced" ? Shape::Unspaced
                         : arg == "breaks"   ? Shape::Breaks
                                             : Shape::Lines);
    }
    if (shapes.empty())
        shapes = {Shape::Lines, Shape::Single};

    // The main window's client area and the view's font.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new zelmora::TextView(&window);
    layout->addWidget(view);
    view->setFont(QFont(QStringLiteral("Courier New"), 11));
    view->setMaxLength(TextLength);
    window.resize(731, 544);
    window.show();
    QCoreApplication::processEvents();

    std::printf("8 MiB (%d characters) of Windows-1256 Arabic, view %dx%d, goal < %.1f s per step\n", TextLength,
                view->width(), view->height(), Goal);
    for (Shape shape : shapes)
        Run(shape, *view);
    const long peak = PeakKiB();
    const bool memoryOk = peak >= 0 && peak < 200 * 1024;
    std::printf("peak memory (VmHWM)                 %6.1f MiB  %s\n", peak / 1024.0, memoryOk ? "ok" : "OVER GOAL");
    return failed || !memoryOk ? 1 : 0;
}
