// The window on a screen scaled by two (run with QT_SCALE_FACTOR=2): every picture is drawn
// from its twice-as-large rendering, shown at the same size, not a 1x bitmap blown up.
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>

#include "ValueBox.h"

#include "FakeDialogs.h"
#include "frmAbout.h"
#include "frmEditor.h"

class ScaleTest : public QObject {
    Q_OBJECT

  private slots:
    void picturesAreDrawnAtTwiceThePixels();
};

void ScaleTest::picturesAreDrawnAtTwiceThePixels() {
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    FakeDialogs dialogs;
    frmEditor window(&dialogs);
    const std::pair<QLabel*, QSize> pictures[] = {{window.picOptions[1], QSize(256, 162)},
                                                  {window.imgTourian[0], QSize(136, 180)}};
    for (const auto& [label, size] : pictures) {
        QCOMPARE(label->pixmap().devicePixelRatio(), 2.0);
        QCOMPARE(label->pixmap().size(), size * 2);
        QCOMPARE(label->pixmap().deviceIndependentSize().toSize(), size);
    }
    const std::pair<QToolButton*, QSize> buttons[] = {{window.chkEnergy, QSize(56, 15)},
                                                      {window.chkCeres, QSize(17, 20)},
                                                      {window.chkRegions, QSize(44, 22)}};
    for (const auto& [button, size] : buttons) {
        const QPixmap shown = button->icon().pixmap(size, 2.0);
        QCOMPARE(shown.size(), size * 2);
    }
    // A wide number is shown whole at this scale too.
    ValueBox* box = window.txtSBombs[1];
    box->ShowValue(QStringLiteral("65535"));
    QStyleOptionFrame option;
    option.initFrom(box);
    const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    QVERIFY(QFontMetrics(box->font()).horizontalAdvance(box->text()) <= inside.width() - 1);

    frmAbout about(&window);
    QCOMPARE(about.imgAbout->pixmap().size(), QSize(114, 198));
}

QTEST_MAIN(ScaleTest)
#include "ScaleTest.moc"
