/*
 * Tests that errors are routed to a replaceable reporter, not left to escape. The fixture installs
 * a reporter that collects each message into reports_ and puts the previous reporter back in
 * TearDown, so each test sees only its own reports. RunReportingErrors returns false when its
 * callable throws and true when it does not. ReportingErrors wraps a slot so that a throw inside
 * it becomes a report. HourGlassCursor is checked through QApplication's override cursor, nested
 * and under an exception.
 */
#include "ErrorReport.h"
#include "HourGlassCursor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QObject>

#include <stdexcept>

namespace zelmora {
namespace {

class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetErrorReporter returns the reporter it replaces; keeping it here lets TearDown restore
        // it.
        previous_ = SetErrorReporter([this](const QString& message) { reports_.append(message); });
    }
    void TearDown() override { SetErrorReporter(previous_); }

    QStringList reports_;
    ErrorReporter previous_;
};

TEST_F(ErrorReportTest, AnErrorIsShownWithItsMessageAndTheProgramGoesOn)
{
    bool after = false;
    // Both this error type and std::runtime_error are reported by their message text; the
    // non-ASCII text must arrive unchanged.
    EXPECT_FALSE(RunReportingErrors([] { throw Error(QString::fromUtf16(u"'x' is not a valid integer value — قيمة")); }));
    EXPECT_FALSE(RunReportingErrors([] { throw std::runtime_error("cannot write Setting.ini"); }));
    // A call after two failures still runs its callable and returns true.
    EXPECT_TRUE(RunReportingErrors([&] { after = true; }));
    EXPECT_TRUE(after);
    EXPECT_EQ(reports_, QStringList({QString::fromUtf16(u"'x' is not a valid integer value — قيمة"),
                                     QStringLiteral("cannot write Setting.ini")}));
}

TEST_F(ErrorReportTest, SignalHandlersReportInsteadOfThrowingIntoTheEventLoop)
{
    QObject sender;
    int calls = 0;
    QObject::connect(&sender, &QObject::objectNameChanged, &sender, ReportingErrors([&](const QString& name) {
        ++calls;
        throw Error(QStringLiteral("failed for ") + name);
    }));
    sender.setObjectName(QStringLiteral("one"));
    sender.setObjectName(QStringLiteral("two"));
    // Two calls show the first throw left the handler connected, and each throw gave one report.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(reports_, QStringList({QStringLiteral("failed for one"), QStringLiteral("failed for two")}));
}

TEST(HourGlassCursor, ShowsTheWaitCursorWhileItLivesAlsoWhenAnErrorLeavesTheScope)
{
    // No override cursor at the start, so the last check can show both instances removed theirs.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        HourGlassCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        try {
            HourGlassCursor inner;
            throw std::runtime_error("read failed");
        } catch (const std::runtime_error&) {
        }
        // The inner instance went away during unwinding, yet the outer one still shows the wait
        // cursor.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace zelmora
