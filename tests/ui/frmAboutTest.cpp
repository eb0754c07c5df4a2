/*
 * Checks the About window's caption, fixed size, fonts, pictures, control positions, read-only
 * texts, translation and placement over its owner. Qt Test calls the private slots of the class,
 * and placesEveryControl once for each row its _data partner adds. Every run builds its own
 * frmAbout, so the tests share no window. Those about pixels, typing and centring also show it;
 * the others read the widgets' properties unshown.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTranslator>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "frmAbout.h"

class frmAboutTest : public QObject {
    Q_OBJECT

  private slots:
    void hasItsCaptionSizeAndControls();
    void placesEveryControl_data();
    void placesEveryControl();
    void textsAreReadOnlyWhiteOnBlack();
    void isModalAndCentredOverItsOwner();
    void textsGoThroughTranslation();
};

namespace {
// Puts "#" before whatever source text it is asked for, so "Bugs:" comes back as "#Bugs:" and a
// text that skipped translation stands out by lacking the mark.
class MarkingTranslator final : public QTranslator {
  public:
    QString translate(const char*, const char* source, const char*, int) const override {
        return QStringLiteral("#") + QString::fromUtf8(source);
    }
    // A QTranslator that has loaded no file reports itself empty, and installTranslator() returns
    // false for an empty one.
    bool isEmpty() const override { return false; }
};
}  // namespace

void frmAboutTest::textsGoThroughTranslation() {
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    // Built while the marker is installed, so the texts set during construction carry it.
    frmAbout about(nullptr);
    QCoreApplication::removeTranslator(&marking);
    for (const QString& text :
         {about.windowTitle(), about.lblAbout[0]->text(), about.lblBug->text(),
          about.txtAbout->toPlainText(), about.txtBugs->toPlainText()}) {
        QVERIFY2(text.startsWith('#'), qPrintable(text));
    }
}

void frmAboutTest::hasItsCaptionSizeAndControls() {
    QWidget owner;
    frmAbout about(&owner);
    QCOMPARE(about.windowTitle(), QStringLiteral("About Kelvane Save State Editor"));
    QCOMPARE(about.size(), QSize(344, 295));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QVERIFY(!(about.windowFlags() & Qt::WindowMaximizeButtonHint));
#ifdef Q_OS_WIN
    // winId() creates the native window if there is none yet, so the style can be read without
    // showing the dialog.
    const auto style = ::GetWindowLongW(reinterpret_cast<HWND>(about.winId()), GWL_STYLE);
    QVERIFY2(!(style & WS_THICKFRAME), "the frame can be resized");
#endif
    QVERIFY(!about.windowIcon().isNull());
    QCOMPARE(about.lblAbout[0]->text(), QStringLiteral("About: Kelvane S.S.E"));
    QCOMPARE(about.lblBug->text(), QStringLiteral("Bugs:"));
    QCOMPARE(about.lblAbout[0]->font().pointSizeF(), 26.25);
    QVERIFY(about.lblAbout[0]->font().bold());
    // families() gives the names asked for, not the font found, so this holds on a machine without
    // that font.
    QCOMPARE(about.lblAbout[0]->font().families().first(), QStringLiteral("Haettenschweiler"));
    QCOMPARE(about.txtAbout->font().pointSizeF(), 9.75);
    QCOMPARE(about.imgAbout->pixmap().size(), QSize(57, 99));
    QCOMPARE(about.windowIcon().availableSizes(), (QList<QSize>{QSize(32, 32), QSize(16, 16)}));
    // The 57 by 99 picture has to shrink into a label of 33 by 49.
    QVERIFY(about.imgAbout->hasScaledContents());
    QVERIFY(about.txtAbout->toPlainText().contains(QStringLiteral("Kelvane Save State Editor")));
    QVERIFY(about.txtBugs->toPlainText().contains(QStringLiteral("1.0")));
}

void frmAboutTest::placesEveryControl_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size");  // -1: sized to its caption
    QTest::newRow("lblAbout(0)") << "lblAbout(0)" << QPoint(8, 8) << QSize(-1, -1);
    QTest::newRow("imgAbout") << "imgAbout" << QPoint(304, 8) << QSize(33, 49);
    QTest::newRow("txtAbout") << "txtAbout" << QPoint(8, 64) << QSize(329, 97);
    QTest::newRow("lblBug") << "lblBug" << QPoint(8, 168) << QSize(-1, -1);
    QTest::newRow("txtBugs") << "txtBugs" << QPoint(8, 192) << QSize(329, 97);
}

void frmAboutTest::placesEveryControl() {
    QFETCH(QString, name);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);
    frmAbout about(nullptr);
    // Looks the control up by its object name, parentheses included.
    auto* widget = about.findChild<QWidget*>(name);
    QVERIFY(widget);
    QCOMPARE(widget->pos(), place);
    // QSize(-1, -1) is not valid, so those rows compare with the size hint instead.
    QCOMPARE(widget->size(), size.isValid() ? size : widget->sizeHint());
}

void frmAboutTest::textsAreReadOnlyWhiteOnBlack() {
    frmAbout about(nullptr);
    about.show();
    for (QPlainTextEdit* text : {about.txtAbout, about.txtBugs}) {
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        const QImage shot = text->viewport()->grab().toImage();
        // Three pixels in from the bottom right corner of the viewport, which leaves out the
        // scroll bar.
        QCOMPARE(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), QColor(Qt::black));
        QTest::keyClicks(text, QStringLiteral("xyz"));
        QVERIFY(!text->toPlainText().contains(QStringLiteral("xyz")));
    }
}

void frmAboutTest::isModalAndCentredOverItsOwner() {
    QWidget owner;
    owner.setGeometry(100, 100, 600, 500);
    owner.show();
    frmAbout about(&owner);
    QVERIFY(about.isModal());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // Frame geometry includes the title bar and borders, hence the wait for the window to be
    // exposed first.
    const QPoint offset = about.frameGeometry().center() - owner.frameGeometry().center();
    // The sum of both distances counts: (2, -2) passes, (3, 2) fails.
    QVERIFY2(offset.manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

QTEST_MAIN(frmAboutTest)
#include "frmAboutTest.moc"
