// folvar-iconrender: turns SVG masters into the bitmaps the program embeds.
//
//   folvar-iconrender png MASTER.svg OUT.png HEIGHT
//   folvar-iconrender ico MASTER.svg OUT.ico SIZE...
//   folvar-iconrender sheet OUT.png MASTER.svg...
//
// "png" keeps the master's aspect ratio. "ico" stores one PNG-compressed
// entry per size. "sheet" draws every master at 1x and 2x of its display
// size and at 16 px on the window's background, to check sharpness by eye.

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace {

QImage renderMaster(const QString& master, QSize size)
{
    QSvgRenderer renderer(master);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

QSize sizeForHeight(const QString& master, int height)
{
    const QSizeF box = QSvgRenderer(master).viewBoxF().size();
    if (box.isEmpty())
        return {};
    return QSize(qRound(height * box.width() / box.height()), height);
}

bool fail(const QString& message)
{
    QTextStream(stderr) << "folvar-iconrender: " << message << '\n';
    return false;
}

bool writePng(const QString& master, const QString& out, int height)
{
    const QImage image = renderMaster(master, sizeForHeight(master, height));
    if (image.isNull())
        return fail(master + QStringLiteral(" is not a readable SVG file"));
    if (!image.save(out, "PNG"))
        return fail(QStringLiteral("cannot write ") + out);
    return true;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An ICO file: a 6-byte header, one 16-byte directory entry per image, then
// the images. Width and height 0 in an entry mean 256.
bool writeIco(const QString& master, const QString& out, const QList<int>& sizes)
{
    QList<QByteArray> images;
    for (int size : sizes) {
        const QImage image = renderMaster(master, QSize(size, size));
        if (image.isNull())
            return fail(master + QStringLiteral(" is not a readable SVG file"));
        images.append(pngBytes(image));
    }
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write ") + out);
    QDataStream stream(&file);
    stream.setByteOrder(QDataStream::LittleEndian);
    stream << quint16(0) << quint16(1) << quint16(images.size());
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        const quint8 side = sizes.at(i) >= 256 ? 0 : quint8(sizes.at(i));
        stream << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32) << quint32(images.at(i).size())
               << offset;
        offset += images.at(i).size();
    }
    for (const QByteArray& image : images)
        stream.writeRawData(image.constData(), image.size());
    return stream.status() == QDataStream::Ok;
}

// Display height of a master: icons on the 24 grid show at 24 px, larger
// artwork at its view box height, the application icon at 48 px.
int displayHeight(const QString& master)
{
    const int height = qRound(QSvgRenderer(master).viewBoxF().height());
    return height <= 24 ? 24 : (height > 96 ? 48 : height);
}

// Each master in a row of its own: its name, then the master at 1x and 2x of
// its display height and at 16 px.
bool writeSheet(const QString& out, const QStringList& masters)
{
    constexpr int Width = 720;
    constexpr int NameWidth = 180;
    constexpr int Gap = 12;
    int height = Gap;
    for (const QString& master : masters)
        height += 2 * displayHeight(master) + Gap;
    QImage sheet(Width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    QLinearGradient background(0, 0, sheet.width(), sheet.height());
    background.setColorAt(0, QColor(0x13, 0x0f, 0x25));
    background.setColorAt(0.5, QColor(0x25, 0x1b, 0x42));
    background.setColorAt(1, QColor(0x3b, 0x21, 0x66));
    painter.fillRect(sheet.rect(), background);
    painter.setPen(QColor(0x94, 0xa3, 0xb8));
    int y = Gap;
    for (const QString& master : masters) {
        const int display = displayHeight(master);
        painter.drawText(Gap, y + 14, QFileInfo(master).fileName());
        int x = NameWidth;
        for (int rowHeight : {display, 2 * display, 16}) {
            const QImage image = renderMaster(master, sizeForHeight(master, rowHeight));
            painter.drawImage(x, y, image);
            x += image.width() + 2 * Gap;
        }
        y += 2 * display + Gap;
    }
    painter.end();
    return sheet.save(out, "PNG") || fail(QStringLiteral("cannot write ") + out);
}

bool run(const QStringList& args)
{
    const QString command = args.value(1);
    if (command == QLatin1String("png") && args.size() == 5)
        return writePng(args.at(2), args.at(3), args.at(4).toInt());
    if (command == QLatin1String("ico") && args.size() >= 5) {
        QList<int> sizes;
        for (const QString& size : args.mid(4))
            sizes.append(size.toInt());
        return writeIco(args.at(2), args.at(3), sizes);
    }
    if (command == QLatin1String("sheet") && args.size() >= 4)
        return writeSheet(args.at(2), args.mid(3));
    return fail(QStringLiteral("usage: png MASTER OUT HEIGHT | ico MASTER OUT SIZE... | sheet OUT MASTER..."));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    return run(app.arguments()) ? 0 : 1;
}
