/*
 * Checks the message box against records built by hand: which buttons a style gives, what each of
 * them, Enter, Escape and the close button return, and how text, caption and icon are shown. Box
 * fills a record, and the modal cases queue a zero timer before DoModal, because that call blocks
 * until the box ends and the input must come from inside its loop.
 */
#include "kits/skinkit/DlgMessageBox.h"
#include "kits/skinkit/SkinButton.h"
#include "kits/skinkit/tests/SkinTestEnv.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The record starts as zeros and each copy stops one byte short of its field, so both strings stay
// terminated.
tagMesssageBox Box(const char* text, int style, int optionOne = 1, int optionTwo = 5) {
    tagMesssageBox box;
    std::memset(&box, 0, sizeof(box));
    box.nOptionOne = optionOne;
    std::strncpy(box.szText, text, sizeof(box.szText) - 1);
    std::strncpy(box.szCaption, "提示信息", sizeof(box.szCaption) - 1);
    box.nStyle = style;
    box.nOptionTwo = optionTwo;
    return box;
}

// Runs the box modally and presses the button of that result from inside the loop.
int Press(const tagMesssageBox& record, int result) {
    CDlgMessageBox box(record);
    QTimer::singleShot(0, &box, [&box, result] {
        // A missing button ends the box with -1, which matches no expected result, so the test
        // fails instead of hanging.
        CSkinButton* button = box.GetButton(result);
        if (button != nullptr) button->click();
        else box.done(-1);
    });
    return box.DoModal();
}

TEST(DlgMessageBox, ButtonsOfEachStyleAndTheirResults) {
    struct Case {
        int style;
        std::vector<int> buttons;
        int defaultResult;
        int escapeResult;
    };
    // The low four bits pick the buttons, the next four the icon and the third four the default:
    // 0x124 is MB_YESNO, MB_ICONQUESTION and MB_DEFBUTTON2, so No is the default.
    const Case cases[] = {
        {16, {IDOK}, IDOK, IDOK},                                   // error, OK
        {64, {IDOK}, IDOK, IDOK},                                   // information
        {36, {IDYES, 2}, IDYES, 2},                                 // question, yes and no: No is 2
        {0x124, {IDYES, 2}, 2, 2},                                  // ... second button default
        {int(MB_OKCANCEL), {IDOK, IDCANCEL}, IDOK, IDCANCEL},
        {int(MB_YESNOCANCEL), {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {int(MB_RETRYCANCEL | MB_DEFBUTTON2), {IDRETRY, IDCANCEL}, IDCANCEL, IDCANCEL},
        {int(MB_ABORTRETRYIGNORE | MB_DEFBUTTON3), {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDABORT},
        {int(MB_OK | MB_DEFBUTTON3), {IDOK}, IDOK, IDOK},           // a default past the last button
    };
    for (const Case& c : cases) {
        const tagMesssageBox record = Box("确实要关闭吗？", c.style);
        CDlgMessageBox box(record);
        box.Create();
        EXPECT_EQ(box.GetButtonIds(), c.buttons) << c.style;
        EXPECT_EQ(box.GetDefaultResult(), c.defaultResult) << c.style;
        EXPECT_EQ(box.GetEscapeResult(), c.escapeResult) << c.style;
        // Each press runs in a box of its own, since a box ends with its first result.
        for (int result : c.buttons) EXPECT_EQ(Press(record, result), result) << c.style << " " << result;
    }
}

TEST(DlgMessageBox, EscapeCloseAndEnterGiveTheirResults) {
    struct Case {
        int style;
        int key;
        int expected;
    };
    for (const Case& c : {Case{36, Qt::Key_Escape, 2}, {0, Qt::Key_Escape, IDOK}, {1, Qt::Key_Escape, IDCANCEL},
                          {36, Qt::Key_Return, IDYES}, {0x124, Qt::Key_Return, 2}}) {
        CDlgMessageBox box(Box("text", c.style));
        QTimer::singleShot(0, &box, [&box, key = c.key] {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            // The key goes to the focused child as a real one would, or to the box when nothing
            // has focus.
            QApplication::sendEvent(box.focusWidget() ? box.focusWidget() : &box, &press);
        });
        EXPECT_EQ(box.DoModal(), c.expected) << c.style << " key " << c.key;
    }
    // The close button must give the same 2 as Escape.
    CDlgMessageBox box(Box("text", 36));
    QTimer::singleShot(0, &box, [&box] { box.GetCloseButton()->click(); });
    EXPECT_EQ(box.DoModal(), 2);
}

TEST(DlgMessageBox, ShowsTheTextCaptionAndIcon) {
    CDlgMessageBox box(Box("栖岩大厅初始化失败，程序即将退出！", 16));
    box.Create();
    EXPECT_EQ(box.GetText(), QString::fromUtf16(u"栖岩大厅初始化失败，程序即将退出！"));
    EXPECT_EQ(box.windowTitle(), QString::fromUtf16(u"提示信息"));
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);  // option one
    EXPECT_EQ(box.GetIconKind(), MB_ICONHAND);
    const QImage shot = box.grab().toImage();
    const QRect icon = box.GetIconRect();
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_EQ(QColor(shot.pixel(icon.center().x() - 8, icon.center().y())), QColor(205, 56, 48));
    // The buttons sit inside the box, below the text.
    const QRect ok = box.GetButton(IDOK)->geometry();
    EXPECT_TRUE(box.rect().contains(ok));

    // In a yes/no box the button that reports 2 reads No.
    CDlgMessageBox question(Box("question", 36));
    question.Create();
    EXPECT_EQ(question.GetButton(IDYES)->text(), QString::fromUtf16(u"是"));
    EXPECT_EQ(question.GetButton(2)->text(), QString::fromUtf16(u"否"));

    // With style 0 there is no icon, and option one at 0 leaves the box without the stay-on-top
    // flag.
    CDlgMessageBox plain(Box("no icon", 0, 0, 0));
    plain.Create();
    EXPECT_EQ(plain.GetIconKind(), 0u);
    EXPECT_TRUE(plain.GetIconRect().isEmpty());
    EXPECT_FALSE(plain.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(DlgMessageBox, TextFillingTheWholeFieldIsReadWithinIt) {
    tagMesssageBox record;
    std::memset(&record, 'A', sizeof(record));  // no terminating zero anywhere
    // The fill would leave 0x41 in every byte of the style, so a plain OK style is put back.
    record.nStyle = 0;
    CDlgMessageBox box(record);
    // With no terminator the lengths can only come from the field sizes, 512 and 32 characters.
    EXPECT_EQ(box.GetText().size(), 512);
    EXPECT_EQ(box.windowTitle().size(), 32);
}

}  // namespace
