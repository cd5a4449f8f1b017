// Times one find step and one go-to in the real main window on the offscreen
// platform, on texts of 8 MiB (the view's limit of 8,388,608 characters):
//   - Arabic prose in lines of about 80 characters, searched for a word that
//     stands only at the far end (down from the start, up from the end);
//   - "aaa...a" searched for "aaa...ab" (1,000 characters), with and without
//     match case, the near miss at every position;
//   - Go to line 100,000 of a text of short lines, from OK to the caret placed
//     and the view painted.
// Prints the best and the median of several rounds in wall-clock time, and
// the median of the thread's CPU time, against the goals. The verdict goes by
// the CPU time, which a busy machine disturbs least; on an idle one the two
// agree.
//
// Usage: bench_find_goto [--rounds N]

#include "FindDialog.h"
#include "TextView.h"
#include "fGoto.h"
#include "fMain.h"
#include "fMsg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr qsizetype TextSize = 8 * 1024 * 1024;
constexpr double FindGoalMs = 30;
constexpr double GotoGoalMs = 10;

// Words of everyday Arabic, joined at random into lines of about 80
// characters, up to size characters.
QString ArabicProse(qsizetype size)
{
    static const char16_t* const words[] = {
        u"في", u"من", u"على", u"إلى", u"أن", u"التي", u"الذي", u"كان", u"هذا", u"هذه", u"عن", u"مع",
        u"كتاب", u"العربية", u"اللغة", u"المدينة", u"الناس", u"العلم", u"قال", u"يوم", u"بين", u"كل",
        u"ثم", u"حتى", u"الأرض", u"السماء", u"الماء", u"البيت", u"الطريق", u"الكتب", u"المدرسة",
        u"الحديث", u"التاريخ", u"الشعر", u"الأدب", u"سنة", u"عام", u"بعد", u"قبل", u"أيضا", u"لقد",
        u"وقد", u"فإن", u"ولكن", u"الرسالة", u"الصفحة", u"السطر", u"الحرف", u"النص", u"القديم",
    };
    std::mt19937 random(1);
    QString text;
    text.reserve(size + 100);
    qsizetype column = 0;
    while (text.size() < size) {
        const QString word = QString::fromUtf16(words[random() % std::size(words)]);
        if (column + word.size() > 78) {
            text += QStringLiteral("\r\n");
            column = 0;
        } else if (column > 0) {
            text += u' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    text.truncate(size);
    return text;
}

// size characters: text, with tail at the very end.
QString EndingWith(QString text, const QString& tail)
{
    text.replace(text.size() - tail.size(), tail.size(), tail);
    return text;
}

QString StartingWith(QString text, const QString& head)
{
    text.replace(0, head.size(), head);
    return text;
}

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall-clock and CPU milliseconds of one timed stretch.
class Stopwatch {
public:
    void start()
    {
        cpu_ = CpuMs();
        wall_.start();
    }
    std::pair<double, double> elapsed() const { return {double(wall_.nsecsElapsed()) / 1e6, CpuMs() - cpu_}; }

private:
    QElapsedTimer wall_;
    double cpu_ = 0;
};

struct Figures {
    double best = 0;
    double median = 0;
    double cpuMedian = 0;
};

Figures Measure(int rounds, const std::function<std::pair<double, double>()>& round)
{
    std::vector<double> wall, cpu;
    for (int i = 0; i < rounds; ++i) {
        const auto [w, c] = round();
        wall.push_back(w);
        cpu.push_back(c);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall.front(), wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

void Report(const char* step, Figures f, double goal)
{
    std::printf("%-56s %8.2f %8.2f %8.2f   %s (goal %.0f ms)\n", step, f.best, f.median, f.cpuMedian,
                f.cpuMedian <= goal ? "ok" : "SLOW", goal);
}

struct Bench {
    zelmora::TfrmMain w;
    zelmora::TfrmGoTo goTo{&w};
    int rounds;

    explicit Bench(int r) : rounds(r)
    {
        zelmora::frmGoTo = &goTo;
        zelmora::TfrmMsg::SetShowHook([](zelmora::TfrmMsg& form) { form.close(); });
        w.show();
        while (!w.windowHandle() || !w.windowHandle()->isExposed())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    ~Bench() { zelmora::frmGoTo = nullptr; }

    void Paint()
    {
        w.txt->viewport()->repaint();
        QCoreApplication::processEvents();
    }

    // One find step from caret for pattern, which must be found at expected (0-based).
    Figures Find(const QString& text, int caret, const QString& pattern, bool down, bool matchCase, int expected)
    {
        w.txt->setText(text);
        w.dlgFind->setFindText(pattern);
        w.dlgFind->setDown(down);
        w.dlgFind->setMatchCase(matchCase);
        return Measure(rounds, [&] {
            w.txt->setSelStart(caret);
            Stopwatch timer;
            timer.start();
            w.dlgFindFind();
            const auto ms = timer.elapsed();
            if (w.txt->selStart() != expected || w.txt->selLength() != pattern.size()) {
                std::fprintf(stderr, "find: expected %d, got %d\n", expected, w.txt->selStart());
                std::exit(1);
            }
            return ms;
        });
    }

    // Go to line from the caret at line from, timed from the press of OK
    // until the caret is placed and the view painted.
    Figures Goto(int from, int line)
    {
        return Measure(rounds, [&] {
            w.txt->setSelStart(w.txt->lineIndex(from));
            Paint();
            Stopwatch timer;
            QTimer::singleShot(0, &goTo, [&] {
                goTo.txtLineNo->setText(QString::number(line));
                timer.start();
                goTo.btOk->click();
            });
            w.mnuGotoClick();
            Paint();
            const auto ms = timer.elapsed();
            if (w.txt->lineFromChar(w.txt->selStart()) != line - 1) {
                std::fprintf(stderr, "goto: not at line %d\n", line);
                std::exit(1);
            }
            return ms;
        });
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 9;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    Bench bench(rounds);
    const int size = int(TextSize);

    std::printf("main window, offscreen, text of %d characters, %d rounds\n\n", size, rounds);
    std::printf("%-56s %8s %8s %8s\n", "step (ms)", "best", "median", "cpu med");

    // A word the prose does not hold, at its far end or its very start; its
    // first letters ("ال") begin a good share of the words.
    const QString word = QString::fromUtf16(u"المخطوطات");
    const QString prose = ArabicProse(size);
    Report("find, Arabic prose, down from the start to the end",
           bench.Find(EndingWith(prose, word), 0, word, true, false, size - int(word.size())), FindGoalMs);
    Report("find, Arabic prose, down, match case",
           bench.Find(EndingWith(prose, word), 0, word, true, true, size - int(word.size())), FindGoalMs);
    Report("find, Arabic prose, up from the end to the start",
           bench.Find(StartingWith(prose, word), size, word, false, false, 0), FindGoalMs);

    const QString near = QString(999, u'a') + u'b';
    const QString as = EndingWith(QString(size, u'a'), QStringLiteral("b"));
    Report("find, \"a\" x 8 Mi, \"a\" x 999 + \"b\", down", bench.Find(as, 0, near, true, false, size - 1000),
           FindGoalMs);
    Report("find, \"a\" x 8 Mi, \"a\" x 999 + \"b\", down, match case",
           bench.Find(as, 0, near, true, true, size - 1000), FindGoalMs);
    const QString nearUp = u'b' + QString(999, u'a');
    const QString asUp = StartingWith(QString(size, u'a'), QStringLiteral("b"));
    Report("find, \"a\" x 8 Mi, \"b\" + \"a\" x 999, up", bench.Find(asUp, size, nearUp, false, false, 0),
           FindGoalMs);
    Report("find, \"a\" x 8 Mi, \"b\" + \"a\" x 999, up, match case",
           bench.Find(asUp, size, nearUp, false, true, 0), FindGoalMs);

    // Short lines: "line 123456" and its line break, about 20 characters.
    QString lines;
    lines.reserve(size + 32);
    for (int i = 0; lines.size() < size; ++i)
        lines += QStringLiteral("line %1 of the text\r\n").arg(i);
    lines.truncate(size);
    bench.w.txt->setText(lines);
    std::printf("\n%d lines\n", bench.w.txt->lineCount());
    Report("go to line 100,000 from line 1", bench.Goto(0, 100000), GotoGoalMs);
    Report("go to line 100,000 from line 300,000", bench.Goto(299999, 100000), GotoGoalMs);
    return 0;
}
