/*
 * Plays a user at the face picker and checks its grid, its selection and its result code. DoModal
 * blocks until the dialog ends, so RunModal queues the user's steps on a timer and they run inside
 * the dialog's own event loop. m_nSelectFace carries the choice both ways: a test sets it before
 * opening and reads it afterwards.
 */
#include "hall/profile/DlgSetFace.h"

#include "kits/skinkit/SkinTypes.h"

#include "ProfileTestEnv.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs the dialog modally while `act` plays the user.
int RunModal(CDlgSetFace& dlg, const std::function<void()>& act) {
    // Queued before DoModal, which would otherwise block with nobody to act. The steps in act have
    // to end the dialog, or the test hangs.
    QTimer::singleShot(0, &dlg, [&] {
        WaitFor([&] { return dlg.isVisible(); });
        act();
    });
    return dlg.DoModal();
}

TEST(DlgSetFaceTest, FaceCellsFollowTheGrid) {
    CDlgSetFace dlg;
    // Seven cells of 49 pixels stand 54 apart in a row: face 6 starts at 36 + 6 * 54 = 360. Face
    // 24 is the fourth cell of the fourth row, 36 + 3 * 54 = 198. The third row starts 68 below
    // the second, not 54.
    EXPECT_EQ(dlg.m_rcFace[0], QRect(36, 75, 49, 49));
    EXPECT_EQ(dlg.m_rcFace[6], QRect(360, 75, 49, 49));
    EXPECT_EQ(dlg.m_rcFace[7], QRect(36, 129, 49, 49));
    EXPECT_EQ(dlg.m_rcFace[14], QRect(36, 197, 49, 49));
    EXPECT_EQ(dlg.m_rcFace[24], QRect(198, 251, 49, 49));
    EXPECT_EQ(dlg.HitFace(QPoint(60, 100)), 0);
    EXPECT_EQ(dlg.HitFace(QPoint(87, 100)), -1);  // between two cells
    // Face 24 ends at x 246; this point is where a face 25 would be.
    EXPECT_EQ(dlg.HitFace(QPoint(260, 270)), -1);  // past the last face
}

TEST(DlgSetFaceTest, ClickChoosesAndOkReturnsIt) {
    CDlgSetFace dlg;
    dlg.m_nSelectFace = 3;
    const int result = RunModal(dlg, [&] {
        const QPoint face9 = dlg.m_rcFace[9].center();
        QTest::mouseMove(&dlg, face9);
        EXPECT_EQ(dlg.m_nHoverFace, 9);
        QTest::mouseClick(&dlg, Qt::LeftButton, {}, face9);
        EXPECT_EQ(dlg.m_nSelectFace, 9);
        // Left of the grid and above it, so the hover mark goes while the selection stays.
        QTest::mouseMove(&dlg, QPoint(5, 50));
        EXPECT_EQ(dlg.m_nHoverFace, -1);
        static_cast<QPushButton*>(dlg.GetControl(IDC_SET_FACE_OK))->click();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_nSelectFace, 9);
    EXPECT_GT(dlg.width(), 0);
}

TEST(DlgSetFaceTest, CloseKeepsTheChoiceAndCancelClearsIt) {
    CDlgSetFace dlg;
    dlg.m_nSelectFace = 4;
    EXPECT_EQ(RunModal(dlg, [&] { static_cast<QPushButton*>(dlg.GetControl(IDC_SET_FACE_CLOSE))->click(); }), IDCANCEL);
    EXPECT_EQ(dlg.m_nSelectFace, 4);
    EXPECT_EQ(RunModal(dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); }), IDCANCEL);
    EXPECT_EQ(dlg.m_nSelectFace, 4);
    // All three ways out return IDCANCEL, so only m_nSelectFace distinguishes this button from
    // closing.
    EXPECT_EQ(RunModal(dlg, [&] { static_cast<QPushButton*>(dlg.GetControl(IDC_SET_FACE_CANCEL))->click(); }), IDCANCEL);
    EXPECT_EQ(dlg.m_nSelectFace, -1);
}

}  // namespace
