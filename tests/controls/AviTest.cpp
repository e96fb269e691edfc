/*
 * A clip that does not exist raises no error. The window is still placed in the host at the given
 * rectangle, playing never starts, and Destroy removes the window and may be called again.
 */
#include "controls/Avi.h"
#include "tests/support/TestSupport.h"

#include <QMediaPlayer>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Avi, MissingClipIsNoErrorAndDestroyRemovesTheWindow)
{
    QWidget host;
    Avi avi;
    avi.AnimatePlay(); // before Create: no effect
    avi.Create(&host, QStringLiteral("/nonexistent/clip.avi"), 5, 6, 40, 30);
    ASSERT_NE(avi.window(), nullptr);
    EXPECT_EQ(avi.window()->geometry(), QRect(5, 6, 40, 30));
    EXPECT_EQ(avi.window()->parentWidget(), &host);
    avi.AnimatePlay();
    avi.AutoPlay();
    EXPECT_NE(avi.player()->playbackState(), QMediaPlayer::PlayingState);
    avi.Destroy();
    EXPECT_EQ(avi.window(), nullptr);
    // Destroy leaves no child widget in the host.
    EXPECT_TRUE(host.findChildren<QWidget *>().isEmpty());
    avi.Destroy(); // twice is harmless
}
