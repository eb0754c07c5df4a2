// The pictures as the window reads them: the Netpbm files the build writes, pixel for pixel,
// and nothing read past a file's end.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

#include "Art.h"

namespace {

// A small picture with every kind of pixel: opaque, see-through, half see-through.
QImage Sample() {
    QImage image(3, 2, QImage::Format_RGBA8888);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    image.setPixelColor(1, 0, QColor(0, 255, 0, 0));
    image.setPixelColor(2, 0, QColor(0, 0, 255, 128));
    image.setPixelColor(0, 1, QColor(10, 20, 30, 255));
    image.setPixelColor(1, 1, QColor(200, 100, 50, 1));
    image.setPixelColor(2, 1, QColor(255, 255, 255, 254));
    return image;
}

QByteArray Samples(const QImage& image, int depth) {
    QByteArray bytes;
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * depth);
    return bytes;
}

QByteArray Pam(const QImage& image) {
    return QByteArray("P7\nWIDTH 3\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n") +
           Samples(image, 4);
}

QByteArray Ppm(const QImage& image) {
    return QByteArray("P6\n3 2\n255\n") + Samples(image.convertToFormat(QImage::Format_RGB888), 3);
}

}  // namespace

class ArtTest : public QObject {
    Q_OBJECT

  private slots:
    void readsWhatTheBuildWrites();
    void refusesWhatItDoesNotKnow_data();
    void refusesWhatItDoesNotKnow();
    void everyPictureOfTheProgramReads();
};

void ArtTest::readsWhatTheBuildWrites() {
    const QImage sample = Sample();
    const QByteArray pam = Pam(sample);
    const QImage withAlpha = Art::FromNetpbm(pam);
    QVERIFY(withAlpha.hasAlphaChannel());
    QCOMPARE(withAlpha.convertToFormat(QImage::Format_RGBA8888), sample);

    const QByteArray ppm = Ppm(sample);
    const QImage opaque = Art::FromNetpbm(ppm);
    QVERIFY(!opaque.hasAlphaChannel());
    QCOMPARE(opaque.convertToFormat(QImage::Format_RGB888),
             sample.convertToFormat(QImage::Format_RGB888));
    // What Qt's own reader makes of the same file.
    QCOMPARE(opaque.convertToFormat(QImage::Format_RGB32),
             QImage::fromData(ppm, "PPM").convertToFormat(QImage::Format_RGB32));
}

void ArtTest::refusesWhatItDoesNotKnow_data() {
    QTest::addColumn<QByteArray>("file");
    const QImage sample = Sample();
    const QByteArray pam = Pam(sample), ppm = Ppm(sample);
    QTest::newRow("PPM a byte short") << ppm.chopped(1);
    QTest::newRow("PAM a byte short") << pam.chopped(1);
    QTest::newRow("header only") << QByteArray("P6\n3 2\n255\n");
    QTest::newRow("header cut") << QByteArray("P6\n3 2");
    QTest::newRow("16-bit samples") << QByteArray("P6\n3 2\n65535\n") + QByteArray(36, '\0');
    QTest::newRow("no width") << QByteArray("P6\n0 2\n255\n") + QByteArray(18, '\0');
    QTest::newRow("huge") << QByteArray("P6\n2000000000 2000000000\n255\n") + QByteArray(18, '\0');
    QTest::newRow("grey PAM") << QByteArray(pam).replace("RGB_ALPHA", "GRAYSCALE");
    QTest::newRow("PAM without end") << QByteArray("P7\nWIDTH 3\nHEIGHT 2\nDEPTH 4\n");
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n");
    QTest::newRow("empty") << QByteArray();
}

void ArtTest::refusesWhatItDoesNotKnow() {
    QFETCH(QByteArray, file);
    QVERIFY(Art::FromNetpbm(file).isNull());
}

// Each picture compiled into the program, at both scales, through Picture() as the windows
// take it.
void ArtTest::everyPictureOfTheProgramReads() {
    const QStringList files = QDir(QStringLiteral(":/art")).entryList(QDir::Files);
    QVERIFY(files.size() >= 20);
    for (const QString& file : files) {
        const QString name = QFileInfo(file).completeBaseName();
        QVERIFY2(file.endsWith(QLatin1String(".ppm")) || file.endsWith(QLatin1String(".pam")),
                 qPrintable(file));
        if (name.endsWith(QLatin1String("@2x"))) continue;
        const QPixmap picture = Art::Picture(name);
        QVERIFY2(!picture.isNull(), qPrintable(name));
        // Opaque pictures are stored without an alpha channel, and shown so.
        QVERIFY2(picture.hasAlphaChannel() == file.endsWith(QLatin1String(".pam")),
                 qPrintable(file));
    }
    // On a screen scaled by two (this test runs once so), the picture drawn at twice the
    // pixels, which is stored compressed, shown at the same size.
    const QPixmap equipment = Art::Picture(QStringLiteral("equipment"));
    const int scale = qApp->devicePixelRatio() > 1 ? 2 : 1;
    QCOMPARE(equipment.size(), QSize(256, 162) * scale);
    QCOMPARE(equipment.deviceIndependentSize(), QSizeF(256, 162));
    QVERIFY(Art::Picture(QStringLiteral("no-such-picture")).isNull());
}

QTEST_MAIN(ArtTest)
#include "ArtTest.moc"
