// Help > About shows the About box modally, captioned with the product name.

#include "fMain.h"

#include "fAbout.h"
#include "uLocal_Zelmora.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace zelmora {
namespace {

TEST(AboutCommand, ShowsTheBoxModallyUnderItsCaptionUntilOkIsPressed)
{
    TfrmMain w;
    frmAbout = new TfrmAbout(&w);
    QString caption;
    bool modal = false;
    QTimer::singleShot(0, frmAbout, [&] {
        caption = frmAbout->windowTitle();
        modal = frmAbout->isVisible() && QApplication::activeModalWidget() == frmAbout;
        frmAbout->Button1->click();
    });
    QTimer watchdog; // a fault must not hang the suite
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, frmAbout, [] { frmAbout->close(); });
    watchdog.start(10000);

    w.mnuAbout->trigger();
    EXPECT_TRUE(watchdog.isActive()); // closed by the button, not the watchdog
    EXPECT_EQ(caption, QStringLiteral("About Zelmora"));
    EXPECT_TRUE(modal);
    EXPECT_FALSE(frmAbout->isVisible());
}

} // namespace
} // namespace zelmora
