#include "TScanSetupHelp.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace tolm;

TEST(TScanSetupHelp, ShowsTheNoteCentredWholeAndUntouchable)
{
    TScanSetupHelp help;
    help.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(help.windowTitle(), "Tolm Win95 - ScanSetup Help");
    QTextDocument* document = help.Memo1->document();
    ASSERT_EQ(document->blockCount(), 24);
    EXPECT_EQ(document->findBlockByNumber(0).text(), "Drives To Exclude:");
    EXPECT_EQ(document->findBlockByNumber(1).text(),
        "Enter the driveletters of the drives you want to EXCLUDE from the ");
    EXPECT_EQ(document->findBlockByNumber(5).text(), "");
    EXPECT_EQ(document->findBlockByNumber(11).text(), "Excluded Folders:");
    EXPECT_EQ(document->findBlockByNumber(13).text(),
        "name such as node_modules, or !.config to let a hidden one in.");
    EXPECT_EQ(document->findBlockByNumber(17).text(),
        "it will be barely noticable. On slower macines it won't bother you ");
    EXPECT_EQ(document->findBlockByNumber(18).text(), "much.");
    EXPECT_EQ(document->findBlockByNumber(20).text(), "Kept fresh:");
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter)
            << block.text().toStdString();

    // The memo cannot scroll, so the whole note must fit the window, each line unbroken.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    EXPECT_LE(
        document->documentLayout()->documentSize().height(), help.Memo1->viewport()->height());
    EXPECT_GE(help.width(), 320);
    EXPECT_GE(help.height(), 203);

    // Nothing can be selected, edited or focused.
    EXPECT_FALSE(help.Memo1->isEnabled());
    const QString before = help.Memo1->toPlainText();
    QTest::keyClicks(help.Memo1, "typed");
    QTest::mouseDClick(help.Memo1->viewport(), Qt::LeftButton);
    EXPECT_EQ(help.Memo1->toPlainText(), before);
    EXPECT_FALSE(help.Memo1->textCursor().hasSelection());
}
