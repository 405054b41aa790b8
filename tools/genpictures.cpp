// Draws every packaged picture of Wimblo into a Resources folder:
//   wimblo_genpictures <output folder>
// or the application's icon of the desktop entry at one size (the build runs this):
//   wimblo_genpictures --app-icon <size> <file.png>
// Everything is drawn with QPainter from code, so the output is the same on every run.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

// Set by main from its folder argument; savePng and saveJpeg put it before every file name. In
// --app-icon mode it stays empty, because that path saves straight to the full file name it was
// given.
QString outDir;
// Counts files that could not be written. Drawing goes on after a failure, and main turns any
// count above zero into exit code 1.
int failures = 0;

using Draw = std::function<void(QPainter&)>;

// Only failures print anything. The name goes to stderr so the build log shows which file is
// missing.
void report(bool ok, const QString& name)
{
    if (!ok) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(name));
        ++failures;
    }
}

void savePng(const QImage& img, const QString& name)
{
    // The format is named here, so the file is PNG whatever its suffix says.
    report(img.save(outDir + "/" + name, "PNG"), name);
}

// JPEG bytes under any file name (".jpg" pictures and ".dat" items alike).
void saveJpeg(const QImage& img, const QString& name, int quality = 90)
{
    // The file is opened here and the image is saved into it, so the bytes are JPEG even under a
    // ".dat" name, which Qt would not map to a format by itself.
    QFile f(outDir + "/" + name);
    // JPEG has no alpha, so the image goes to RGB32 first. Because of &&, a failed open skips the
    // save, and both failures reach report as one.
    report(f.open(QIODevice::WriteOnly) && img.convertToFormat(QImage::Format_RGB32).save(&f, "JPG", quality), name);
}

// An icon drawn in a 100 x 100 design box, scaled to w x h.
QImage render(int w, int h, const Draw& draw)
{
    // Premultiplied ARGB with a transparent fill: whatever the drawing leaves untouched stays
    // fully clear.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The drawing functions all work in 100 units. At 36 x 36 one unit is 0.36 pixels. At 21 x 22
    // the scale is 0.21 across and 0.22 down, so the shape stretches slightly.
    p.scale(w / 100.0, h / 100.0);
    draw(p);
    p.end();
    return img;
}

// A masked icon ships as an opaque picture plus a grey mask (black opaque, white transparent):
// the picture keeps the un-premultiplied colours so that the mask restores the drawing exactly.
void saveMasked(const QImage& icon, const QString& fileName, const QString& maskFileName)
{
    // Converting to un-premultiplied ARGB32 gives each edge pixel its true colour. A half-covered
    // red pixel reads 255,0,0 with alpha 128, not 128,0,0, so the mask brings it back without
    // darkening.
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    QImage colour(argb.size(), QImage::Format_RGB32);
    QImage mask(argb.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(colour.scanLine(y));
        uchar* m = mask.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(src[x]);
            // A fully transparent pixel has no colour of its own, so it becomes white. Every other
            // pixel keeps its colour and drops its alpha.
            dst[x] = a == 0 ? qRgb(255, 255, 255) : qRgb(qRed(src[x]), qGreen(src[x]), qBlue(src[x]));
            // The mask stores the inverse of alpha: opaque 255 gives black 0, clear 0 gives white
            // 255, and a half-covered pixel with alpha 128 gives 127.
            m[x] = uchar(255 - a);
        }
    }
    savePng(colour, fileName);
    savePng(mask, maskFileName);
}

// ---------------------------------------------------------------- icon pieces (100 x 100 box)

// Glossy round badge filling most of the box.
void badge(QPainter& p, const QColor& c, const QRectF& r = QRectF(4, 4, 92, 92))
{
    // The gradient runs top to bottom, from a lighter shade of c to a darker one, so the badge
    // looks lit from above.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.lighter(135));
    g.setColorAt(1, c.darker(125));
    // The rim is 5% of the badge width, 4.6 units for the default 92-unit badge.
    p.setPen(QPen(c.darker(170), r.width() * 0.05));
    p.setBrush(g);
    // The ellipse is inset by 2 units, so the thick rim stays inside r rather than spilling past
    // the box.
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    // The shine covers 64% of the width and starts 18% in, so it sits centred (18 + 64 + 18 =
    // 100). It takes the upper 42% of the height, starting 8% down.
    QRectF shine(r.left() + r.width() * 0.18, r.top() + r.height() * 0.08, r.width() * 0.64, r.height() * 0.42);
    QLinearGradient s(shine.topLeft(), shine.bottomLeft());
    s.setColorAt(0, QColor(255, 255, 255, 150));
    s.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(s);
    p.drawEllipse(shine);
}

// The glyph is drawn twice. First comes a wide, faint outline moved 2 units down as a shadow. Then
// the path is filled with a 2-unit pen of the same colour, which rounds its corners a little.
void fillGlyph(QPainter& p, const QPainterPath& path, const QColor& fill = Qt::white, const QColor& edge = QColor(0, 0, 0, 70),
               double edgeWidth = 5)
{
    p.setPen(QPen(edge, edgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Shifting the shadow down while it stays horizontally centred makes the glyph look raised off
    // the badge.
    p.drawPath(path.translated(0, 2));
    p.setPen(QPen(fill, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

// The polygon is laid out pointing left, tip at x = -32 and tail at x = 30. For a right arrow, x
// is mirrored about cx; s scales every point about (cx, cy).
QPainterPath arrowPath(bool left, double cx = 50, double cy = 50, double s = 1.0)
{
    QPolygonF poly;
    poly << QPointF(-32, 0) << QPointF(0, -28) << QPointF(0, -13) << QPointF(30, -13) << QPointF(30, 13) << QPointF(0, 13)
         << QPointF(0, 28);
    QPainterPath path;
    for (QPointF& pt : poly) {
        // Worked example, the back arrow (cx 48, s 0.95): the tip lands at 48 - 32 × 0.95 = 17.6
        // and the tail end at 76.5.
        pt = QPointF(cx + (left ? pt.x() : -pt.x()) * s, cy + pt.y() * s);
    }
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

// The roof and the body, with its door cut-out, are two closed polygons in one path.
QPainterPath housePath(double cx = 50, double cy = 52, double s = 1.0)
{
    QPainterPath path;
    QPolygonF roof;
    roof << QPointF(-34, -2) << QPointF(0, -32) << QPointF(34, -2);
    QPolygonF body;
    body << QPointF(-24, -6) << QPointF(24, -6) << QPointF(24, 28) << QPointF(7, 28) << QPointF(7, 10) << QPointF(-7, 10)
         << QPointF(-7, 28) << QPointF(-24, 28);
    for (QPointF& pt : roof)
        pt = QPointF(cx + pt.x() * s, cy + pt.y() * s);
    for (QPointF& pt : body)
        pt = QPointF(cx + pt.x() * s, cy + pt.y() * s);
    path.addPolygon(roof);
    path.closeSubpath();
    path.addPolygon(body);
    path.closeSubpath();
    // The body's top (y = -6) reaches above the roof's base (y = -2). Winding fill keeps that
    // strip filled; odd-even fill would leave it hollow.
    path.setFillRule(Qt::WindingFill);
    return path;
}

// One rounded bar, 60 x 16 in s units, is centred on the origin.
QPainterPath crossPath(double cx = 50, double cy = 50, double s = 1.0)
{
    QPainterPath a;
    a.addRoundedRect(QRectF(-30 * s, -8 * s, 60 * s, 16 * s), 6 * s, 6 * s);
    QTransform t1;
    t1.translate(cx, cy);
    t1.rotate(45);
    QTransform t2;
    t2.translate(cx, cy);
    t2.rotate(-45);
    // Each copy is rotated ±45 degrees and moved to the centre. Uniting them gives one outline, so
    // fillGlyph's stroke does not draw the bars' edges where they cross.
    QPainterPath path = t1.map(a).united(t2.map(a));
    return path;
}

// The tick is a two-segment line from lower left, down to the corner, then up to the right.
QPainterPath checkPath(double cx = 50, double cy = 50, double s = 1.0)
{
    QPainterPath line;
    line.moveTo(cx - 24 * s, cy + 2 * s);
    line.lineTo(cx - 7 * s, cy + 19 * s);
    line.lineTo(cx + 25 * s, cy - 18 * s);
    QPainterPathStroker st;
    st.setWidth(15 * s);
    st.setCapStyle(Qt::RoundCap);
    st.setJoinStyle(Qt::RoundJoin);
    // createStroke turns the line into a filled outline 15 units wide with round ends.
    // simplified() merges the overlap at the joint into one contour, which fillGlyph can fill and
    // edge in one go.
    return st.createStroke(line).simplified();
}

void globe(QPainter& p, const QRectF& r)
{
    // The gradient's centre sits up and left of the globe's centre, by 20% of its size. Its radius
    // is 0.75 of the width, so the light spot is toward the top left.
    QRadialGradient g(r.center() - QPointF(r.width() * 0.2, r.height() * 0.2), r.width() * 0.75);
    g.setColorAt(0, QColor(120, 200, 255));
    g.setColorAt(1, QColor(20, 100, 200));
    p.setPen(QPen(QColor(10, 60, 140), r.width() * 0.06));
    p.setBrush(g);
    p.drawEllipse(r);
    // Land masses: soft green blobs clipped to the globe.
    QPainterPath clip;
    clip.addEllipse(r);
    // save/restore scopes the clip to the land and the grid lines; the caller's painter comes back
    // unclipped.
    p.save();
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 190, 80));
    const double w = r.width(), h = r.height();
    QPainterPath land;
    land.moveTo(r.left() + w * 0.15, r.top() + h * 0.30);
    land.cubicTo(r.left() + w * 0.35, r.top() + h * 0.10, r.left() + w * 0.50, r.top() + h * 0.35, r.left() + w * 0.40,
                 r.top() + h * 0.50);
    land.cubicTo(r.left() + w * 0.30, r.top() + h * 0.65, r.left() + w * 0.10, r.top() + h * 0.55, r.left() + w * 0.15,
                 r.top() + h * 0.30);
    land.moveTo(r.left() + w * 0.60, r.top() + h * 0.55);
    land.cubicTo(r.left() + w * 0.80, r.top() + h * 0.45, r.left() + w * 0.95, r.top() + h * 0.70, r.left() + w * 0.75,
                 r.top() + h * 0.85);
    land.cubicTo(r.left() + w * 0.60, r.top() + h * 0.90, r.left() + w * 0.50, r.top() + h * 0.70, r.left() + w * 0.60,
                 r.top() + h * 0.55);
    p.drawPath(land);
    p.setPen(QPen(QColor(255, 255, 255, 110), w * 0.035));
    p.setBrush(Qt::NoBrush);
    // One meridian, an ellipse 44% as wide as the globe and centred on it, plus the equator line
    // below, both half-transparent white.
    p.drawEllipse(QRectF(r.left() + w * 0.28, r.top(), w * 0.44, h));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    p.restore();
}

void plusBadge(QPainter& p, const QPointF& c, double rad)
{
    p.setPen(QPen(QColor(20, 110, 20), rad * 0.18));
    QRadialGradient g(c - QPointF(rad * 0.3, rad * 0.3), rad * 1.3);
    g.setColorAt(0, QColor(140, 230, 110));
    g.setColorAt(1, QColor(40, 160, 40));
    p.setBrush(g);
    p.drawEllipse(c, rad, rad);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The plus is two rounded bars, each 1.24 × rad long and 0.4 × rad thick. With the add-site
    // badge's rad of 22, that is about 27.3 by 8.8 units.
    p.drawRoundedRect(QRectF(c.x() - rad * 0.62, c.y() - rad * 0.2, rad * 1.24, rad * 0.4), rad * 0.1, rad * 0.1);
    p.drawRoundedRect(QRectF(c.x() - rad * 0.2, c.y() - rad * 0.62, rad * 0.4, rad * 1.24), rad * 0.1, rad * 0.1);
}

void gear(QPainter& p)
{
    QPainterPath teeth;
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        QPainterPath t;
        // Each tooth spans 24 to 46 units above the centre. The body circle has radius 32, so
        // every tooth overlaps it and the union joins them.
        t.addRoundedRect(QRectF(-10, -46, 20, 22), 4, 4);
        QTransform tr;
        tr.translate(50, 50);
        tr.rotate(i * 360.0 / n);
        // Eight teeth rotated 45 degrees apart about (50, 50) are united one by one into one path.
        teeth = teeth.united(tr.map(t));
    }
    QPainterPath body;
    body.addEllipse(QPointF(50, 50), 32, 32);
    QPainterPath hole;
    hole.addEllipse(QPointF(50, 50), 12, 12);
    // Subtracting the radius-12 hole after the union keeps the hole open. One outline pen then
    // traces the teeth, the rim and the hole together.
    QPainterPath g = teeth.united(body).subtracted(hole);
    QLinearGradient lg(0, 4, 0, 96);
    lg.setColorAt(0, QColor(190, 200, 215));
    lg.setColorAt(1, QColor(95, 110, 135));
    p.setPen(QPen(QColor(60, 70, 90), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(lg);
    p.drawPath(g);
    p.setPen(QPen(QColor(255, 255, 255, 120), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(50, 50), 22, 22);
}

void smiley(QPainter& p)
{
    QRadialGradient g(QPointF(38, 34), 70);
    g.setColorAt(0, QColor(255, 240, 120));
    g.setColorAt(1, QColor(250, 175, 20));
    p.setPen(QPen(QColor(190, 110, 0), 5));
    p.setBrush(g);
    p.drawEllipse(QRectF(6, 6, 88, 88));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 40, 10));
    p.drawEllipse(QRectF(30, 30, 12, 17));
    p.drawEllipse(QRectF(58, 30, 12, 17));
    p.setBrush(QColor(255, 120, 120, 150));
    p.drawEllipse(QRectF(18, 52, 14, 9));
    p.drawEllipse(QRectF(68, 52, 14, 9));
    QPainterPath smile;
    smile.moveTo(28, 58);
    // The mouth is an open cubic from (28, 58) to (72, 58), bowed down to y ≈ 76. The round-capped
    // 7-unit pen gives it soft ends.
    smile.cubicTo(36, 82, 64, 82, 72, 58);
    p.setPen(QPen(QColor(70, 40, 10), 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(smile);
}

void sitesList(QPainter& p)
{
    QLinearGradient g(0, 8, 0, 92);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(225, 232, 245));
    p.setPen(QPen(QColor(70, 90, 130), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(10, 8, 66, 84), 10, 10);
    const QColor dots[3] = {QColor(240, 80, 80), QColor(60, 170, 80), QColor(60, 130, 230)};
    for (int i = 0; i < 3; ++i) {
        // Three rows, 22 units apart, at y = 28, 50 and 72: a coloured dot at x = 26 and a grey
        // bar from 40 to 64.
        const double y = 28 + i * 22;
        p.setPen(Qt::NoPen);
        p.setBrush(dots[i]);
        p.drawEllipse(QPointF(26, y), 7, 7);
        p.setPen(QPen(QColor(110, 120, 140), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(40, y), QPointF(64, y));
    }
    // Pencil across the corner.
    p.save();
    // The pencil is drawn upright in local coordinates, then moved to (74, 62) and turned 45
    // degrees. It lies across the card's lower right corner, and restore puts the painter back.
    p.translate(74, 62);
    p.rotate(45);
    p.setPen(QPen(QColor(120, 70, 10), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 200, 40));
    p.drawRect(QRectF(-7, -30, 14, 40));
    p.setBrush(QColor(255, 140, 150));
    p.drawRoundedRect(QRectF(-7, -38, 14, 10), 3, 3);
    QPolygonF tip;
    tip << QPointF(-7, 10) << QPointF(7, 10) << QPointF(0, 24);
    p.setBrush(QColor(245, 215, 170));
    p.drawPolygon(tip);
    p.restore();
}

void scissors(QPainter& p)
{
    p.setPen(QPen(QColor(90, 100, 115), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(36, 60), QPointF(78, 10));
    p.drawLine(QPointF(64, 60), QPointF(22, 10));
    p.setPen(QPen(QColor(210, 40, 40), 9));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(27, 76), 15, 15);
    p.drawEllipse(QPointF(73, 76), 15, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QPointF(50, 43), 5, 5);
}

void page(QPainter& p, const QRectF& r, const QColor& edge)
{
    p.setPen(QPen(edge, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 6, 6);
    p.setPen(QPen(QColor(150, 170, 200), 5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // Three text lines sit at 28%, 50% and 72% of the page height, each inset 20% from both
        // sides. They keep their spacing at any page size.
        const double y = r.top() + r.height() * (0.28 + 0.22 * i);
        p.drawLine(QPointF(r.left() + r.width() * 0.2, y), QPointF(r.right() - r.width() * 0.2, y));
    }
}

void copyIcon(QPainter& p)
{
    page(p, QRectF(8, 6, 54, 66), QColor(90, 110, 150));
    // The second page is drawn later, so it covers the lower right of the first.
    page(p, QRectF(38, 28, 54, 66), QColor(40, 90, 180));
}

void pasteIcon(QPainter& p)
{
    p.setPen(QPen(QColor(110, 70, 30), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(200, 140, 70));
    p.drawRoundedRect(QRectF(12, 14, 76, 82), 10, 10);
    page(p, QRectF(24, 30, 52, 58), QColor(120, 120, 120));
    p.setPen(QPen(QColor(70, 75, 85), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(170, 180, 195));
    // The clip is drawn last, so it overlaps the top of the page as well as the board.
    p.drawRoundedRect(QRectF(32, 4, 36, 20), 6, 6);
}

void eraser(QPainter& p)
{
    p.save();
    p.translate(50, 52);
    p.rotate(-35);
    p.setPen(QPen(QColor(90, 50, 80), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 150, 190));
    p.drawRoundedRect(QRectF(-10, -20, 46, 40), 7, 7);
    p.setBrush(QColor(90, 150, 240));
    p.drawRoundedRect(QRectF(-42, -20, 34, 40), 7, 7);
    // The eraser's two halves are drawn in a frame turned -35 degrees about (50, 52). The painter
    // is restored before the floor line so that line stays horizontal.
    p.restore();
    p.setPen(QPen(QColor(150, 150, 150), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 92), QPointF(86, 92));
}

void languages(QPainter& p)
{
    // Two speech bubbles, each with a letter.
    auto bubble = [&](const QRectF& r, const QColor& c, bool tailLeft, const QString& letter) {
        QPainterPath b;
        b.addRoundedRect(r, 12, 12);
        QPolygonF tail;
        if (tailLeft)
            tail << QPointF(r.left() + 10, r.bottom() - 4) << QPointF(r.left() + 4, r.bottom() + 16) << QPointF(r.left() + 26, r.bottom() - 4);
        else
            tail << QPointF(r.right() - 10, r.bottom() - 4) << QPointF(r.right() - 4, r.bottom() + 16) << QPointF(r.right() - 26, r.bottom() - 4);
        QPainterPath t;
        t.addPolygon(tail);
        // The tail triangle is united with the rounded body, so the 5-unit outline runs around
        // both as one speech-bubble shape.
        b = b.united(t);
        p.setPen(QPen(c.darker(160), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(c);
        p.drawPath(b);
        QFont f("DejaVu Sans");
        f.setBold(true);
        // Letter size follows the bubble: 48 × 0.7 gives 33 pixels, and 46 × 0.7 = 32.2 is cut to
        // 32.
        f.setPixelSize(int(r.height() * 0.7));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, letter);
    };
    bubble(QRectF(4, 6, 56, 48), QColor(60, 140, 230), true, "A");
    bubble(QRectF(40, 38, 56, 46), QColor(240, 120, 40), false, QString(QChar(0x00E9)));
}

void infoIcon(QPainter& p)
{
    badge(p, QColor(40, 120, 220));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(50, 27), 9, 9);
    p.drawRoundedRect(QRectF(41, 42, 18, 40), 5, 5);
}

void helpIcon(QPainter& p)
{
    badge(p, QColor(130, 80, 210));
    QPainterPath q;
    q.moveTo(33, 38);
    // Two cubics make the question mark's hook and stem, ending at (50, 62). The dot is drawn
    // below it as a separate disc.
    q.cubicTo(33, 16, 67, 16, 67, 36);
    q.cubicTo(67, 50, 50, 50, 50, 62);
    p.setPen(QPen(Qt::white, 13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(50, 79), 8, 8);
}

// ---------------------------------------------------------------- drawing helpers for scenes

QRandomGenerator rng(const QString& key)
{
    // The seed comes from a hash of the key, so each key always gives the same sequence and the
    // pictures come out the same on every run. The OR sets the lowest bit, so the seed is odd and
    // never zero.
    return QRandomGenerator(qHash(key) | 1u);
}

double rnd(QRandomGenerator& r, double lo, double hi)
{
    // generateDouble is in [0, 1), so the result runs from lo up to, but not including, hi.
    return lo + (hi - lo) * r.generateDouble();
}

void skyGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(r, g);
}

void cloud(QPainter& p, const QPointF& c, double s, int alpha = 235)
{
    p.setPen(Qt::NoPen);
    QPainterPath path;
    path.addEllipse(c + QPointF(-40 * s, 0), 30 * s, 24 * s);
    path.addEllipse(c + QPointF(-8 * s, -18 * s), 36 * s, 32 * s);
    path.addEllipse(c + QPointF(30 * s, -4 * s), 32 * s, 26 * s);
    path.addRoundedRect(QRectF(c.x() - 62 * s, c.y() - 4 * s, 124 * s, 28 * s), 14 * s, 14 * s);
    // Three ellipses and a rounded base rectangle overlap. Winding fill followed by simplified()
    // merges them into one puffy outline with no inner edges.
    path.setFillRule(Qt::WindingFill);
    path = path.simplified();
    // The shadow is the same outline moved 6 × s down in bluish grey, at a fifth of the cloud's
    // alpha: 47 for the default 235.
    p.setBrush(QColor(120, 150, 190, alpha / 5));
    p.drawPath(path.translated(0, 6 * s));
    QLinearGradient g(c.x(), c.y() - 50 * s, c.x(), c.y() + 24 * s);
    g.setColorAt(0, QColor(255, 255, 255, alpha));
    g.setColorAt(1, QColor(230, 238, 250, alpha));
    p.setBrush(g);
    p.drawPath(path);
}

void sun(QPainter& p, const QPointF& c, double r)
{
    p.save();
    p.translate(c);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 228, 90, 215));
    for (int i = 0; i < 12; ++i) {
        // The rotation adds up: twelve turns of 30 degrees go all the way round, placing a ray
        // every 30 degrees.
        p.rotate(30);
        QPolygonF ray;
        ray << QPointF(-r * 0.16, -r * 1.15) << QPointF(0, -r * 1.7) << QPointF(r * 0.16, -r * 1.15);
        p.drawPolygon(ray);
    }
    QRadialGradient g(QPointF(-r * 0.3, -r * 0.3), r * 1.4);
    g.setColorAt(0, QColor(255, 250, 190));
    g.setColorAt(1, QColor(255, 190, 30));
    // The disc is drawn after the rays, on top of them. Each ray runs from 1.15 r out to 1.7 r.
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), r, r);
    p.restore();
}

QPainterPath starPath(const QPointF& c, double outer, double inner, double rotation = -90)
{
    QPolygonF poly;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternating outer and inner radius. With the default
        // rotation of -90, the first outer tip points straight up, because y grows downward.
        const double a = qDegreesToRadians(rotation + i * 36.0);
        const double rad = (i % 2 == 0) ? outer : inner;
        poly << QPointF(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

void hills(QPainter& p, const QRectF& r, double baseY, double amp, const QColor& top, const QColor& bottom, double phase)
{
    QPainterPath path;
    path.moveTo(r.left(), r.bottom());
    // Samples are 8 pixels apart, and the loop runs to r.right() + 1, so the last sample lands at
    // or past the right edge and the ridge has no gap there.
    for (double x = r.left(); x <= r.right() + 1; x += 8) {
        const double t = (x - r.left()) / r.width();
        // A main wave of 1.3 periods plus a ripple of about 3 periods at 0.4 of the amplitude. The
        // ridge stays within baseY ± 1.4 × amp: the meadow's back hill (600, amp 50) rises no
        // higher than y = 530.
        path.lineTo(x, baseY - amp * std::sin(t * 2.6 * M_PI + phase) - amp * 0.4 * std::sin(t * 6.1 * M_PI + phase * 2));
    }
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    // The gradient starts at baseY - amp, the first wave's crest, so its top colour sits along the
    // highest part of the ridge.
    QLinearGradient g(0, baseY - amp, 0, r.bottom());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
}

void flower(QPainter& p, const QPointF& c, double s, const QColor& petal)
{
    p.setPen(QPen(QColor(60, 140, 50), 3 * s));
    // The stem is drawn first, hanging 40 × s below c, so the petals and the centre cover its top
    // end.
    p.drawLine(c, c + QPointF(0, 40 * s));
    p.setPen(Qt::NoPen);
    p.setBrush(petal);
    for (int i = 0; i < 6; ++i) {
        const double a = qDegreesToRadians(i * 60.0);
        p.drawEllipse(c + QPointF(10 * s * std::cos(a), 10 * s * std::sin(a)), 8 * s, 8 * s);
    }
    p.setBrush(QColor(255, 220, 60));
    p.drawEllipse(c, 7 * s, 7 * s);
}

void balloon(QPainter& p, const QPointF& c, double s, const QColor& col)
{
    p.setPen(QPen(QColor(90, 90, 90, 160), 2));
    QPainterPath string;
    string.moveTo(c + QPointF(0, 52 * s));
    string.cubicTo(c + QPointF(-12 * s, 90 * s), c + QPointF(12 * s, 120 * s), c + QPointF(-4 * s, 160 * s));
    p.setBrush(Qt::NoBrush);
    p.drawPath(string);
    QRadialGradient g(c + QPointF(-14 * s, -16 * s), 60 * s);
    g.setColorAt(0, col.lighter(150));
    g.setColorAt(1, col.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, 38 * s, 48 * s);
    QPolygonF knot;
    knot << c + QPointF(-6 * s, 54 * s) << c + QPointF(6 * s, 54 * s) << c + QPointF(0, 46 * s);
    p.setBrush(col.darker(120));
    p.drawPolygon(knot);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(c + QPointF(-16 * s, -20 * s), 8 * s, 13 * s);
}

void fish(QPainter& p, const QPointF& c, double s, const QColor& col, bool faceLeft)
{
    p.save();
    p.translate(c);
    // The fish is drawn facing left, with its head at negative x. Mirroring x in the local frame
    // turns it to face right, with nothing else changed.
    if (!faceLeft)
        p.scale(-1, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.drawEllipse(QPointF(0, 0), 34 * s, 20 * s);
    QPolygonF tail;
    tail << QPointF(28 * s, 0) << QPointF(56 * s, -18 * s) << QPointF(56 * s, 18 * s);
    p.drawPolygon(tail);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(-18 * s, -5 * s), 6 * s, 6 * s);
    p.setBrush(QColor(30, 30, 60));
    p.drawEllipse(QPointF(-19 * s, -5 * s), 3 * s, 3 * s);
    p.setBrush(col.lighter(130));
    p.drawEllipse(QPointF(2 * s, 6 * s), 12 * s, 6 * s);
    p.restore();
}

void snowflake(QPainter& p, const QPointF& c, double r, int alpha)
{
    // Pen width is 14% of the radius but never under 1.5, so a small flake still shows: radius 6
    // would give 0.84, which is raised to 1.5.
    p.setPen(QPen(QColor(255, 255, 255, alpha), std::max(1.5, r * 0.14), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
        const double a = qDegreesToRadians(i * 60.0);
        const QPointF tip = c + QPointF(r * std::cos(a), r * std::sin(a));
        p.drawLine(c, tip);
        const QPointF mid = c + QPointF(r * 0.6 * std::cos(a), r * 0.6 * std::sin(a));
        for (int side : {-1, 1}) {
            // Each of the six arms gets two side branches, starting 60% of the way out, angled 40
            // degrees to either side, 0.3 r long.
            const double b = a + side * qDegreesToRadians(40.0);
            p.drawLine(mid, mid + QPointF(r * 0.3 * std::cos(b), r * 0.3 * std::sin(b)));
        }
    }
}

void pine(QPainter& p, const QPointF& base, double s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 70, 40));
    p.drawRect(QRectF(base.x() - 8 * s, base.y() - 20 * s, 16 * s, 24 * s));
    for (int i = 0; i < 3; ++i) {
        // Each tier sits 38 × s above the last, and its half-width shrinks by 16 × s (70, 54, 38).
        // Each tier's snow cap shares its apex, so the caps stack up the tree.
        const double y = base.y() - 20 * s - i * 38 * s;
        const double w = (70 - i * 16) * s;
        QPolygonF tri;
        tri << QPointF(base.x() - w, y) << QPointF(base.x() + w, y) << QPointF(base.x(), y - 70 * s);
        p.setBrush(QColor(40, 120 + i * 10, 70));
        p.drawPolygon(tri);
        QPolygonF snow;
        snow << QPointF(base.x() - w * 0.35, y - 45 * s) << QPointF(base.x() + w * 0.35, y - 45 * s) << QPointF(base.x(), y - 70 * s);
        p.setBrush(QColor(250, 252, 255));
        p.drawPolygon(snow);
    }
}

// Big friendly lettering: a thick outline under a gradient fill.
void bubbleText(QPainter& p, const QString& text, const QRectF& box, int maxPixel, const QColor& fillTop, const QColor& fillBottom,
                const QColor& outline, double outlineRatio = 0.16)
{
    // The font is chosen by name. Where that family is missing, Qt substitutes another, and sizes
    // and positions follow whichever font it picks.
    QFont f("DejaVu Sans");
    f.setBold(true);
    int px = maxPixel;
    // The pixel size goes down from maxPixel until the text plus its outline on both sides fits
    // the box. Tile names start at 34 with outline ratio 0.13, which is 8.84 pixels of padding.
    for (; px > 8; --px) {
        f.setPixelSize(px);
        QFontMetricsF fm(f);
        const double pad = px * outlineRatio * 2;
        if (fm.horizontalAdvance(text) + pad <= box.width() && fm.height() + pad <= box.height())
            break;
    }
    // If no size above 8 fits, the loop ends at px = 8, and that size is used even though the text
    // overflows the box.
    f.setPixelSize(px);
    QFontMetricsF fm(f);
    QPainterPath path;
    // Horizontal centring uses the text's advance width.
    const double x = box.center().x() - fm.horizontalAdvance(text) / 2;
    // The baseline goes half of (ascent - descent) below the box centre, which centres the glyphs
    // vertically without any line spacing.
    const double y = box.center().y() + (fm.ascent() - fm.descent()) / 2;
    path.addText(QPointF(x, y), f, text);
    // The outline pen is twice ow wide and centred on the glyph edges, so it reaches ow beyond the
    // letters.
    const double ow = px * outlineRatio;
    p.setPen(QPen(QColor(0, 0, 0, 60), ow * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // First layer: the outline in faint black, moved 0.6 × ow down as a shadow. Second layer: the
    // outline in its own colour.
    p.drawPath(path.translated(0, ow * 0.6));
    p.setPen(QPen(outline, ow * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    QLinearGradient g(0, y - fm.ascent(), 0, y);
    g.setColorAt(0, fillTop);
    g.setColorAt(1, fillBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The gradient fill goes on last and covers the inner half of the outline, leaving a ring ow
    // wide around each letter.
    p.drawPath(path);
}

// ---------------------------------------------------------------- site thumbnails (240 x 180)

void pictogram(QPainter& p, const QString& kind, const QColor& accent)
{
    // Drawn in a 100 x 100 box; the caller places the box.
    p.setPen(QPen(QColor(0, 0, 0, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Kinds are matched as exact strings. An unknown kind draws nothing and leaves only the tile's
    // background.
    if (kind == "tv") {
        p.setBrush(QColor(255, 255, 255));
        p.drawRoundedRect(QRectF(10, 24, 80, 60), 12, 12);
        p.setBrush(accent.lighter(140));
        p.drawRoundedRect(QRectF(18, 32, 64, 44), 8, 8);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(36, 6), QPointF(50, 22));
        p.drawLine(QPointF(64, 6), QPointF(50, 22));
        QPolygonF play;
        play << QPointF(44, 44) << QPointF(44, 64) << QPointF(60, 54);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(play);
    } else if (kind == "crayon") {
        const QColor cs[3] = {QColor(240, 70, 70), QColor(60, 170, 240), QColor(250, 200, 40)};
        for (int i = 0; i < 3; ++i) {
            p.save();
            p.translate(30 + i * 20, 55);
            p.rotate(-20 + i * 20);
            p.setBrush(cs[i]);
            p.drawRoundedRect(QRectF(-9, -20, 18, 56), 4, 4);
            QPolygonF tip;
            tip << QPointF(-9, -20) << QPointF(9, -20) << QPointF(0, -42);
            p.drawPolygon(tip);
            p.setBrush(QColor(255, 255, 255, 170));
            p.drawRect(QRectF(-9, 0, 18, 10));
            p.restore();
        }
    } else if (kind == "wand") {
        p.setPen(QPen(QColor(80, 60, 120), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 88), QPointF(58, 44));
        p.setPen(QPen(QColor(0, 0, 0, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(255, 230, 80));
        p.drawPath(starPath(QPointF(64, 36), 28, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(starPath(QPointF(22, 26), 9, 4));
        p.drawPath(starPath(QPointF(88, 74), 7, 3));
        p.drawPath(starPath(QPointF(90, 14), 6, 3));
    } else if (kind == "puzzle") {
        QPainterPath piece;
        piece.addRoundedRect(QRectF(20, 30, 56, 56), 8, 8);
        piece.addEllipse(QPointF(48, 28), 12, 12);
        piece.addEllipse(QPointF(78, 58), 12, 12);
        piece.setFillRule(Qt::WindingFill);
        p.setBrush(QColor(255, 255, 255));
        p.drawPath(piece.simplified());
        QPainterPath dent;
        dent.addEllipse(QPointF(20, 58), 10, 10);
        p.setBrush(accent.lighter(150));
        p.drawPath(dent);
    } else if (kind == "mango") {
        QLinearGradient g(20, 80, 80, 30);
        g.setColorAt(0, QColor(120, 190, 60));
        g.setColorAt(0.45, QColor(255, 210, 60));
        g.setColorAt(1, QColor(240, 90, 50));
        p.setBrush(g);
        p.save();
        p.translate(50, 58);
        p.rotate(-30);
        p.drawEllipse(QRectF(-38, -27, 76, 54));
        p.restore();
        p.setBrush(QColor(80, 180, 70));
        QPainterPath leaf;
        leaf.moveTo(50, 28);
        leaf.cubicTo(58, 6, 84, 8, 88, 16);
        leaf.cubicTo(78, 30, 60, 32, 50, 28);
        p.drawPath(leaf);
    } else if (kind == "film") {
        p.setBrush(QColor(60, 60, 80));
        p.drawRoundedRect(QRectF(10, 22, 80, 58), 8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        for (int i = 0; i < 6; ++i) {
            p.drawRoundedRect(QRectF(16 + i * 12.5, 26, 7, 7), 2, 2);
            p.drawRoundedRect(QRectF(16 + i * 12.5, 69, 7, 7), 2, 2);
        }
        p.setBrush(accent.lighter(130));
        p.drawEllipse(QPointF(50, 51), 15, 15);
        QPolygonF play;
        play << QPointF(45, 43) << QPointF(45, 59) << QPointF(58, 51);
        p.setBrush(Qt::white);
        p.drawPolygon(play);
    } else if (kind == "rocket") {
        p.save();
        p.translate(50, 50);
        p.rotate(35);
        p.setBrush(QColor(255, 140, 40));
        QPolygonF flame;
        flame << QPointF(-10, 30) << QPointF(10, 30) << QPointF(0, 52);
        p.drawPolygon(flame);
        p.setBrush(QColor(230, 60, 70));
        QPolygonF fins;
        fins << QPointF(-14, 10) << QPointF(-28, 34) << QPointF(-10, 28);
        p.drawPolygon(fins);
        QPolygonF fins2;
        fins2 << QPointF(14, 10) << QPointF(28, 34) << QPointF(10, 28);
        p.drawPolygon(fins2);
        QPainterPath body;
        body.moveTo(0, -46);
        body.cubicTo(22, -24, 16, 20, 12, 30);
        body.lineTo(-12, 30);
        body.cubicTo(-16, 20, -22, -24, 0, -46);
        p.setBrush(Qt::white);
        p.drawPath(body);
        p.setBrush(QColor(80, 170, 240));
        p.drawEllipse(QPointF(0, -12), 8, 8);
        p.restore();
    } else if (kind == "book") {
        p.setBrush(Qt::white);
        QPainterPath left;
        left.moveTo(50, 30);
        left.cubicTo(36, 20, 20, 22, 8, 28);
        left.lineTo(8, 82);
        left.cubicTo(20, 76, 36, 76, 50, 86);
        left.closeSubpath();
        QPainterPath right;
        right.moveTo(50, 30);
        right.cubicTo(64, 20, 80, 22, 92, 28);
        right.lineTo(92, 82);
        right.cubicTo(80, 76, 64, 76, 50, 86);
        right.closeSubpath();
        p.drawPath(left);
        p.drawPath(right);
        p.setPen(QPen(accent.lighter(120), 4, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(16, 40 + i * 11), QPointF(42, 42 + i * 11));
            p.drawLine(QPointF(58, 42 + i * 11), QPointF(84, 40 + i * 11));
        }
    } else if (kind == "balloon") {
        balloon(p, QPointF(40, 34), 0.5, QColor(255, 120, 40));
        balloon(p, QPointF(64, 30), 0.5, QColor(250, 220, 60));
    } else if (kind == "star") {
        p.setBrush(QColor(255, 230, 80));
        p.drawPath(starPath(QPointF(50, 52), 42, 19));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 40, 20));
        p.drawEllipse(QPointF(41, 50), 4, 6);
        p.drawEllipse(QPointF(59, 50), 4, 6);
        p.setPen(QPen(QColor(60, 40, 20), 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc takes angles in sixteenths of a degree. The smile starts at 200 degrees and
        // sweeps 140, which is the lower part of the ellipse.
        p.drawArc(QRectF(40, 52, 20, 14), 200 * 16, 140 * 16);
    } else if (kind == "shootingstar") {
        p.setPen(Qt::NoPen);
        const QColor trail[3] = {QColor(255, 120, 160, 200), QColor(120, 200, 255, 200), QColor(160, 240, 140, 200)};
        for (int i = 0; i < 3; ++i) {
            QPainterPath t;
            t.moveTo(58, 40 + i * 8);
            t.cubicTo(40, 50 + i * 8, 24, 70 + i * 6, 6, 92 - i * 4);
            p.setPen(QPen(trail[i], 6, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(t);
        }
        p.setPen(QPen(QColor(0, 0, 0, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(255, 230, 80));
        p.drawPath(starPath(QPointF(66, 40), 32, 14, -80));
    } else if (kind == "gamepad") {
        QPainterPath pad;
        pad.addRoundedRect(QRectF(8, 32, 84, 42), 21, 21);
        p.setBrush(Qt::white);
        p.drawPath(pad);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 80, 100));
        p.drawRect(QRectF(20, 49, 22, 8));
        p.drawRect(QRectF(27, 42, 8, 22));
        p.setBrush(QColor(240, 70, 80));
        p.drawEllipse(QPointF(66, 48), 6, 6);
        p.setBrush(QColor(60, 170, 240));
        p.drawEllipse(QPointF(78, 58), 6, 6);
    } else if (kind == "island") {
        p.setBrush(QColor(250, 215, 130));
        p.drawEllipse(QRectF(10, 66, 80, 26));
        p.setPen(QPen(QColor(130, 80, 40), 7, Qt::SolidLine, Qt::RoundCap));
        QPainterPath trunk;
        trunk.moveTo(52, 74);
        trunk.cubicTo(48, 54, 54, 40, 60, 30);
        p.setBrush(Qt::NoBrush);
        p.drawPath(trunk);
        p.setPen(QPen(QColor(0, 0, 0, 50), 3));
        p.setBrush(QColor(60, 170, 70));
        for (int i = 0; i < 5; ++i) {
            p.save();
            p.translate(60, 30);
            p.rotate(-150 + i * 55);
            p.drawEllipse(QRectF(0, -7, 32, 14));
            p.restore();
        }
    } else if (kind == "sign") {
        p.setBrush(QColor(60, 160, 80));
        p.drawRoundedRect(QRectF(12, 18, 76, 30), 6, 6);
        p.setBrush(QColor(240, 160, 40));
        p.drawRoundedRect(QRectF(20, 50, 60, 22), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(130, 130, 140));
        p.drawRect(QRectF(46, 72, 8, 24));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 33), QPointF(70, 33));
        QPolygonF arrow;
        arrow << QPointF(70, 26) << QPointF(80, 33) << QPointF(70, 40);
        p.setBrush(Qt::white);
        p.drawPolygon(arrow);
    }
}

// One tile: file is the name it is written under, title is its lettering, and kind picks the
// pictogram. top and bottom run the background gradient, and bottom also tints the pictogram and
// darkens into the lettering outline.
struct Site {
    const char* file;
    const char* title;
    const char* kind;
    QColor top, bottom;
};

// main writes each entry as one JPEG under its file name. A new entry needs a kind that pictogram
// knows.
const Site kSites[] = {
    {"THMCartoonNetwork.dat", "Cartoon Network", "tv", QColor(255, 120, 60), QColor(215, 50, 90)},
    {"THMCrayola.dat", "Crayola", "crayon", QColor(90, 200, 120), QColor(20, 140, 110)},
    {"THMDisney.dat", "Disney", "wand", QColor(120, 140, 255), QColor(70, 50, 190)},
    {"THMFunbrain.dat", "FunBrain", "puzzle", QColor(255, 190, 60), QColor(240, 110, 30)},
    {"THMKidMango.dat", "KidMango", "mango", QColor(120, 220, 200), QColor(30, 150, 170)},
    {"THMKidsVidz.dat", "Kidz Vidz", "film", QColor(250, 110, 170), QColor(180, 50, 150)},
    {"THMKidzui.dat", "ZuiTube", "rocket", QColor(90, 190, 250), QColor(40, 90, 210)},
    {"THMLeadingToReading.dat", "Leading to Reading", "book", QColor(170, 120, 240), QColor(100, 60, 190)},
    {"THMNick.dat", "Nickelodeon", "balloon", QColor(140, 220, 90), QColor(60, 160, 60)},
    {"THMPBSKids.dat", "PBS Kids", "star", QColor(80, 170, 255), QColor(30, 110, 200)},
    {"THMPlayKidsGames.dat", "Play Kids Games", "gamepad", QColor(255, 110, 110), QColor(200, 50, 70)},
    {"THMPoptropica.dat", "Poptropica", "island", QColor(90, 210, 250), QColor(30, 140, 200)},
    {"THMSesameStreet.dat", "Sesame Street", "sign", QColor(255, 215, 80), QColor(240, 160, 30)},
    {"THMStarfall.dat", "Starfall", "shootingstar", QColor(60, 80, 180), QColor(30, 30, 110)},
};

// RGB32 with a full-size gradient fill: the tile is opaque with no alpha, which suits the JPEG it
// becomes.
QImage siteTile(const Site& s)
{
    const int W = 240, H = 180;
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, W * 0.4, H);
    g.setColorAt(0, s.top);
    g.setColorAt(1, s.bottom);
    p.fillRect(img.rect(), g);
    // Seeding from the file name gives each tile its own bubbles and stars, the same on every run.
    QRandomGenerator r = rng(s.file);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 14; ++i) {
        p.setBrush(QColor(255, 255, 255, int(rnd(r, 18, 50))));
        const double rad = rnd(r, 6, 30);
        p.drawEllipse(QPointF(rnd(r, 0, W), rnd(r, 0, H)), rad, rad);
    }
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawPath(starPath(QPointF(rnd(r, 10, W - 10), rnd(r, 8, 60)), 6, 2.6, rnd(r, 0, 70)));
    }
    // Pictogram on a soft halo.
    QRadialGradient halo(QPointF(W / 2.0, 66), 70);
    halo.setColorAt(0, QColor(255, 255, 255, 110));
    halo.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(halo);
    p.drawEllipse(QPointF(W / 2.0, 66), 70, 62);
    p.save();
    // A title longer than 12 characters with a space is split over two lines, so its pictogram is
    // drawn smaller and higher. At scale 0.86 the 100-unit box is 86 wide; moved 43 left of the
    // middle, it is centred on x = 120.
    if (QString::fromUtf8(s.title).length() > 12 && QString::fromUtf8(s.title).contains(' ')) {
        p.translate(W / 2.0 - 43, 6);
        p.scale(0.86, 0.86);
    } else {
        p.translate(W / 2.0 - 55, 12);
        p.scale(1.1, 1.1);
    }
    // The other branch scales by 1.1, making the box 110 wide, and moves it 55 left, also centred
    // on 120.
    pictogram(p, s.kind, s.bottom);
    p.restore();
    // Name banner.
    const QString title = QString::fromUtf8(s.title);
    const QStringList words = title.split(' ');
    // Each test matches the one above, so the two-line lettering always goes with the smaller,
    // higher pictogram.
    if (title.length() > 12 && words.size() >= 2) {
        // Long names read better on two lines than squeezed onto one.
        const int half = (words.size() + 1) / 2;
        // The first line gets the extra word when the count is odd: three words put two on the
        // first line and one on the second. Each line has its own 42-high box, at y 96 and 132.
        bubbleText(p, words.mid(0, half).join(' '), QRectF(8, 96, W - 16, 42), 34, Qt::white, QColor(255, 245, 210),
                   s.bottom.darker(170), 0.13);
        bubbleText(p, words.mid(half).join(' '), QRectF(8, 132, W - 16, 42), 34, Qt::white, QColor(255, 245, 210),
                   s.bottom.darker(170), 0.13);
    } else {
        bubbleText(p, title, QRectF(10, 118, W - 20, 52), 34, Qt::white, QColor(255, 245, 210), s.bottom.darker(170), 0.13);
    }
    p.setPen(QPen(QColor(255, 255, 255, 200), 5));
    p.setBrush(Qt::NoBrush);
    // The 5-pixel border is centred 4.5 in from each edge, so it covers pixels 2 to 7 and stays
    // inside the tile.
    p.drawRoundedRect(QRectF(4.5, 4.5, W - 9, H - 9), 18, 18);
    p.end();
    return img;
}

// ---------------------------------------------------------------- backgrounds (1280 x 800)

const int BW = 1280, BH = 800;

// Every background is painted back to front: sky, sun and clouds, hills, then whatever stands on
// them.
void bgMeadow(QPainter& p)
{
    const QRectF r(0, 0, BW, BH);
    skyGradient(p, r, QColor(110, 190, 250), QColor(215, 240, 255));
    sun(p, QPointF(170, 150), 80);
    cloud(p, QPointF(520, 150), 1.4);
    cloud(p, QPointF(930, 100), 1.1);
    cloud(p, QPointF(1130, 250), 0.9);
    // Two hill layers: the nearer one is lower, flatter and darker, with a different phase so the
    // ridges don't line up.
    hills(p, r, 600, 50, QColor(150, 220, 100), QColor(90, 180, 70), 0.5);
    hills(p, r, 690, 40, QColor(110, 200, 80), QColor(50, 150, 50), 2.2);
    // Each scene has its own key, so its scattered pieces come out in the same places on every
    // run.
    QRandomGenerator rr = rng("meadow");
    const QColor petals[4] = {QColor(255, 110, 130), QColor(255, 255, 255), QColor(250, 200, 60), QColor(190, 120, 250)};
    // The 26 flowers stand between y 705 and 770, on the nearer hill, and the four petal colours
    // take turns.
    for (int i = 0; i < 26; ++i)
        flower(p, QPointF(rnd(rr, 20, BW - 20), rnd(rr, 705, 770)), rnd(rr, 0.7, 1.2), petals[i % 4]);
}

void bgNight(QPainter& p)
{
    const QRectF r(0, 0, BW, BH);
    skyGradient(p, r, QColor(20, 25, 80), QColor(90, 60, 150));
    QRandomGenerator rr = rng("night");
    p.setPen(Qt::NoPen);
    // Only the top 85% of the height gets dots, so none fall where the hills are drawn later.
    for (int i = 0; i < 260; ++i) {
        p.setBrush(QColor(255, 255, 230, int(rnd(rr, 90, 255))));
        const double rad = rnd(rr, 0.8, 2.6);
        p.drawEllipse(QPointF(rnd(rr, 0, BW), rnd(rr, 0, BH * 0.85)), rad, rad);
    }
    for (int i = 0; i < 14; ++i) {
        p.setBrush(QColor(255, 240, 150, 230));
        p.drawPath(starPath(QPointF(rnd(rr, 40, BW - 40), rnd(rr, 40, 560)), rnd(rr, 10, 20), 5, rnd(rr, 0, 72)));
    }
    // Crescent moon.
    QPainterPath moon;
    // The crescent is the moon disc minus a slightly smaller disc moved up and right. A faint glow
    // disc is painted first, behind it.
    moon.addEllipse(QPointF(1050, 170), 90, 90);
    QPainterPath bite;
    bite.addEllipse(QPointF(1095, 135), 85, 85);
    QRadialGradient mg(QPointF(1010, 140), 130);
    mg.setColorAt(0, QColor(255, 250, 210));
    mg.setColorAt(1, QColor(250, 215, 120));
    p.setBrush(QColor(255, 250, 200, 40));
    p.drawEllipse(QPointF(1040, 175), 130, 130);
    p.setBrush(mg);
    p.drawPath(moon.subtracted(bite));
    hills(p, r, 720, 35, QColor(40, 40, 110), QColor(25, 25, 70), 1.0);
}

void bgSea(QPainter& p)
{
    const QRectF r(0, 0, BW, BH);
    skyGradient(p, r, QColor(90, 200, 240), QColor(20, 80, 160));
    // Light rays.
    p.setPen(Qt::NoPen);
    // Six faint beams, 210 pixels apart. Each is 70 wide at the top and 140 at the bottom,
    // slanting right.
    for (int i = 0; i < 6; ++i) {
        QPolygonF ray;
        const double x = 150 + i * 210;
        ray << QPointF(x, 0) << QPointF(x + 70, 0) << QPointF(x + 200, BH) << QPointF(x + 60, BH);
        p.setBrush(QColor(255, 255, 255, 18));
        p.drawPolygon(ray);
    }
    // Sand.
    QPainterPath sand;
    sand.moveTo(0, BH);
    sand.lineTo(0, 720);
    sand.cubicTo(300, 680, 700, 760, BW, 700);
    sand.lineTo(BW, BH);
    p.setBrush(QColor(240, 215, 150));
    p.drawPath(sand);
    QRandomGenerator rr = rng("sea");
    // Seaweed.
    for (int i = 0; i < 9; ++i) {
        const double x = rnd(rr, 30, BW - 30);
        QPainterPath weed;
        weed.moveTo(x, 760);
        weed.cubicTo(x - 30, 680, x + 30, 620, x - 10, rnd(rr, 520, 600));
        p.setPen(QPen(QColor(40, 160, 90), rnd(rr, 10, 16), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(weed);
    }
    const QColor fishes[5] = {QColor(255, 150, 50), QColor(250, 220, 60), QColor(255, 110, 140), QColor(130, 230, 120),
                              QColor(180, 140, 250)};
    // Fish take turns facing left and right, and their five colours repeat across the seven fish.
    for (int i = 0; i < 7; ++i)
        fish(p, QPointF(rnd(rr, 80, BW - 80), rnd(rr, 120, 600)), rnd(rr, 0.9, 1.6), fishes[i % 5], i % 2 == 0);
    for (int i = 0; i < 40; ++i) {
        const double rad = rnd(rr, 4, 16);
        p.setPen(QPen(QColor(255, 255, 255, 150), 2));
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(QPointF(rnd(rr, 0, BW), rnd(rr, 0, 650)), rad, rad);
    }
}

void bgRainbow(QPainter& p)
{
    const QRectF r(0, 0, BW, BH);
    skyGradient(p, r, QColor(140, 210, 255), QColor(235, 248, 255));
    const QColor bands[7] = {QColor(240, 70, 70), QColor(250, 150, 40), QColor(250, 220, 60), QColor(90, 200, 90),
                             QColor(60, 160, 240), QColor(90, 90, 210), QColor(170, 90, 210)};
    p.setBrush(Qt::NoBrush);
    // Seven bands share one centre, (640, 820), just below the picture, so each arc's ends fall
    // past the bottom edge.
    for (int i = 0; i < 7; ++i) {
        p.setPen(QPen(QColor(bands[i].red(), bands[i].green(), bands[i].blue(), 200), 40, Qt::SolidLine, Qt::FlatCap));
        // The radius drops by 40 per band, from 560 to 320, the same as the pen width, so the
        // bands touch without gaps.
        const double rad = 560 - i * 40;
        p.drawArc(QRectF(BW / 2.0 - rad, 820 - rad, rad * 2, rad * 2), 0, 180 * 16);
    }
    // The two large clouds at the bottom corners sit over the arcs' ends.
    cloud(p, QPointF(140, 760), 2.2);
    cloud(p, QPointF(1140, 760), 2.2);
    cloud(p, QPointF(640, 120), 1.0, 200);
    cloud(p, QPointF(250, 180), 0.8, 200);
    cloud(p, QPointF(1050, 160), 0.9, 200);
}

void bgDots(QPainter& p)
{
    p.fillRect(QRect(0, 0, BW, BH), QColor(255, 236, 240));
    const QColor cols[5] = {QColor(255, 190, 205), QColor(190, 225, 255), QColor(255, 235, 160), QColor(200, 240, 200),
                            QColor(225, 205, 255)};
    p.setPen(Qt::NoPen);
    int k = 0;
    // Rows are 80 apart, and every odd row is moved 40 to the right, which staggers the dots. Both
    // loops run 80 past the edge, so the dots there are cut off rather than missing.
    for (int y = 0; y < BH + 80; y += 80) {
        // k keeps counting across rows. Each row has 17 dots, and 17 mod 5 is 2, so the colour
        // sequence shifts by two from one row to the next.
        for (int x = (y / 80) % 2 ? 40 : 0; x < BW + 80; x += 80) {
            p.setBrush(cols[k++ % 5]);
            p.drawEllipse(QPointF(x, y), 22, 22);
        }
    }
}

void bgSpace(QPainter& p)
{
    const QRectF r(0, 0, BW, BH);
    QRadialGradient g(QPointF(BW * 0.6, BH * 0.4), BW * 0.8);
    g.setColorAt(0, QColor(60, 40, 120));
    g.setColorAt(1, QColor(10, 10, 40));
    p.fillRect(r, g);
    QRandomGenerator rr = rng("space");
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 300; ++i) {
        p.setBrush(QColor(255, 255, 255, int(rnd(rr, 80, 255))));
        const double rad = rnd(rr, 0.7, 2.4);
        p.drawEllipse(QPointF(rnd(rr, 0, BW), rnd(rr, 0, BH)), rad, rad);
    }
    // A planet with a radial gradient lit from the upper left. Each one is placed in the lines
    // below, with its centre, radius, colours and whether it has a ring.
    auto planet = [&](QPointF c, double rad, QColor a, QColor b, bool ring) {
        QRadialGradient pg(c - QPointF(rad * 0.4, rad * 0.4), rad * 1.6);
        pg.setColorAt(0, a);
        pg.setColorAt(1, b);
        // The ring is two half-ellipses, one drawn before the disc and one after. The disc covers
        // the middle of the first, and the second crosses in front of the disc.
        if (ring) {
            p.setPen(QPen(QColor(240, 220, 170, 200), rad * 0.12));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(c.x() - rad * 1.8, c.y() - rad * 0.45, rad * 3.6, rad * 0.9), 180 * 16, 180 * 16);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(pg);
        p.drawEllipse(c, rad, rad);
        if (ring) {
            p.setPen(QPen(QColor(240, 220, 170, 220), rad * 0.12));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(c.x() - rad * 1.8, c.y() - rad * 0.45, rad * 3.6, rad * 0.9), 0, 180 * 16);
        }
    };
    planet(QPointF(1020, 220), 120, QColor(255, 200, 120), QColor(200, 90, 60), true);
    planet(QPointF(220, 620), 80, QColor(140, 220, 255), QColor(30, 90, 200), false);
    planet(QPointF(560, 140), 36, QColor(200, 255, 170), QColor(60, 160, 80), false);
    planet(QPointF(1150, 650), 50, QColor(255, 170, 220), QColor(170, 60, 150), false);
}

void bgBalloons(QPainter& p)
{
    const QRectF r(0, 0, BW, BH);
    skyGradient(p, r, QColor(160, 215, 255), QColor(250, 250, 255));
    cloud(p, QPointF(300, 650), 1.5, 220);
    cloud(p, QPointF(1000, 600), 1.2, 220);
    QRandomGenerator rr = rng("balloons");
    const QColor cols[6] = {QColor(240, 70, 80), QColor(255, 170, 40), QColor(250, 220, 60), QColor(80, 190, 90),
                            QColor(60, 150, 240), QColor(180, 100, 230)};
    for (int i = 0; i < 14; ++i)
        balloon(p, QPointF(rnd(rr, 60, BW - 60), rnd(rr, 60, 560)), rnd(rr, 0.8, 1.5), cols[i % 6]);
}

void bgGarden(QPainter& p)
{
    const QRectF r(0, 0, BW, BH);
    skyGradient(p, r, QColor(235, 255, 230), QColor(190, 235, 180));
    QRandomGenerator rr = rng("garden");
    const QColor petals[5] = {QColor(255, 110, 140), QColor(255, 180, 60), QColor(190, 120, 250), QColor(255, 240, 90),
                              QColor(120, 180, 255)};
    for (int i = 0; i < 90; ++i) {
        const double y = rnd(rr, 40, BH - 40);
        // The size factor grows with height: 0.6 + y / 800 gives 0.65 at y = 40 and 1.55 at y =
        // 760. Lower flowers come out larger, as if nearer.
        flower(p, QPointF(rnd(rr, 0, BW), y), rnd(rr, 0.8, 1.6) * (0.6 + y / BH), petals[i % 5]);
    }
}

void bgBeach(QPainter& p)
{
    const QRectF r(0, 0, BW, BH);
    // The sky gradient covers only the top 470 pixels. The sea fills 470 to 640, and the sand's
    // curve then covers the sea's lower edge.
    skyGradient(p, QRectF(0, 0, BW, 470), QColor(100, 190, 250), QColor(220, 245, 255));
    sun(p, QPointF(1070, 140), 70);
    cloud(p, QPointF(350, 130), 1.2);
    QLinearGradient sea(0, 470, 0, 620);
    sea.setColorAt(0, QColor(40, 150, 210));
    sea.setColorAt(1, QColor(90, 210, 230));
    p.fillRect(QRectF(0, 470, BW, 170), sea);
    p.setPen(QPen(QColor(255, 255, 255, 150), 4, Qt::SolidLine, Qt::RoundCap));
    QRandomGenerator rr = rng("beach");
    for (int i = 0; i < 30; ++i) {
        const double x = rnd(rr, 0, BW), y = rnd(rr, 490, 610);
        // Each wave is a short arc from 20 to 160 degrees (its upper part), scattered over the sea
        // band.
        p.drawArc(QRectF(x, y, 40, 14), 20 * 16, 140 * 16);
    }
    QPainterPath sand;
    sand.moveTo(0, BH);
    sand.lineTo(0, 640);
    sand.cubicTo(400, 600, 900, 660, BW, 620);
    sand.lineTo(BW, BH);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 220, 160));
    p.drawPath(sand);
    // Beach ball.
    const QPointF c(260, 720);
    const QColor cols[4] = {QColor(240, 70, 70), QColor(255, 255, 255), QColor(60, 150, 240), QColor(250, 210, 50)};
    // The ball is four quarter-pies, one per colour, starting at 0, 90, 180 and 270 degrees.
    for (int i = 0; i < 4; ++i) {
        p.setBrush(cols[i]);
        p.drawPie(QRectF(c.x() - 45, c.y() - 45, 90, 90), i * 90 * 16, 90 * 16);
    }
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(c + QPointF(-15, -18), 12, 9);
}

void bgConfetti(QPainter& p)
{
    p.fillRect(QRect(0, 0, BW, BH), QColor(255, 250, 225));
    QRandomGenerator rr = rng("confetti");
    const QColor cols[6] = {QColor(240, 90, 110), QColor(255, 170, 50), QColor(80, 190, 120), QColor(70, 160, 240),
                            QColor(170, 110, 230), QColor(250, 210, 60)};
    p.setPen(Qt::NoPen);
    // Each piece gets its own translate and rotate inside save/restore, so one piece's turn never
    // carries into the next. Every third piece is a dot; the rest are strips.
    for (int i = 0; i < 320; ++i) {
        p.save();
        p.translate(rnd(rr, 0, BW), rnd(rr, 0, BH));
        p.rotate(rnd(rr, 0, 180));
        p.setBrush(cols[i % 6]);
        if (i % 3 == 0)
            p.drawEllipse(QPointF(0, 0), 6, 6);
        else
            p.drawRoundedRect(QRectF(-9, -4, 18, 8), 2, 2);
        p.restore();
    }
}

void bgWinter(QPainter& p)
{
    const QRectF r(0, 0, BW, BH);
    skyGradient(p, r, QColor(150, 195, 240), QColor(225, 240, 255));
    QRandomGenerator rr = rng("winter");
    // The flakes go no lower than y = 600 and are drawn before the hills, so the hill crests (up
    // to y ≈ 557) cover the lowest.
    for (int i = 0; i < 60; ++i)
        snowflake(p, QPointF(rnd(rr, 0, BW), rnd(rr, 0, 600)), rnd(rr, 6, 22), int(rnd(rr, 150, 255)));
    // The far snow hill goes first, then the pines, then the near hill, which covers the trunks'
    // bases.
    hills(p, r, 620, 45, QColor(255, 255, 255), QColor(220, 232, 248), 1.7);
    pine(p, QPointF(180, 640), 1.2);
    pine(p, QPointF(300, 665), 0.9);
    pine(p, QPointF(1040, 650), 1.3);
    pine(p, QPointF(1160, 675), 0.9);
    hills(p, r, 720, 25, QColor(255, 255, 255), QColor(230, 240, 252), 3.1);
}

void bgWaves(QPainter& p)
{
    const QRectF r(0, 0, BW, BH);
    skyGradient(p, r, QColor(255, 245, 235), QColor(255, 230, 240));
    const QColor cols[6] = {QColor(255, 205, 180), QColor(255, 185, 200), QColor(220, 190, 250), QColor(180, 210, 255),
                            QColor(170, 230, 220), QColor(200, 240, 180)};
    // Six bands, 105 apart, from 220 down to 745. Each later band covers the lower part of the one
    // before, and 0.9 more phase per band keeps the crests from lining up.
    for (int i = 0; i < 6; ++i) {
        QPainterPath w;
        const double base = 220 + i * 105;
        w.moveTo(0, BH);
        // Across the width, x / BW × 3π makes 1.5 periods of a wave 30 pixels high.
        for (double x = 0; x <= BW + 1; x += 8)
            w.lineTo(x, base + 30 * std::sin(x / BW * 3 * M_PI + i * 0.9));
        w.lineTo(BW, BH);
        w.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(cols[i]);
        p.drawPath(w);
    }
}

// The order here sets the file numbers: index i is written as number i + 1, so the first is 01 and
// the last 12. Moving an entry renumbers its file.
const Draw kBackgrounds[12] = {bgMeadow, bgNight,  bgSea,    bgRainbow,  bgDots,   bgSpace,
                               bgBalloons, bgGarden, bgBeach, bgConfetti, bgWinter, bgWaves};

// i must be 0 to 11, since kBackgrounds is used without a check.
QImage background(int i)
{
    QImage img(BW, BH, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The image is RGB32, and every scene paints its whole area first, so nothing is left
    // undefined.
    kBackgrounds[i](p);
    p.end();
    return img;
}

// ---------------------------------------------------------------- splash and banner

QImage splash()
{
    // The same parts as the meadow background, drawn at the 480 x 320 splash size with smaller
    // scales and amplitudes.
    const int W = 480, H = 320;
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, W, H);
    skyGradient(p, r, QColor(100, 185, 250), QColor(205, 238, 255));
    sun(p, QPointF(70, 62), 34);
    cloud(p, QPointF(380, 60), 0.7);
    cloud(p, QPointF(230, 40), 0.45, 210);
    hills(p, r, 260, 18, QColor(150, 220, 100), QColor(90, 180, 70), 0.4);
    hills(p, r, 292, 14, QColor(110, 200, 80), QColor(50, 150, 50), 2.0);
    QRandomGenerator rr = rng("splash");
    const QColor petals[3] = {QColor(255, 110, 130), QColor(255, 255, 255), QColor(250, 200, 60)};
    // Every flower has scale 0.45 and stands between y 286 and 300, on the lower hill.
    for (int i = 0; i < 9; ++i)
        flower(p, QPointF(rnd(rr, 20, W - 20), rnd(rr, 286, 300)), 0.45, petals[i % 3]);
    // A kite on its string.
    p.setPen(QPen(QColor(90, 90, 90, 170), 1.5));
    // The string runs from the kite's bottom corner at (402, 150) to the lower edge, and it is
    // drawn first so the kite covers its top.
    QPainterPath string;
    string.moveTo(402, 150);
    string.cubicTo(380, 200, 430, 230, 400, 280);
    p.setBrush(Qt::NoBrush);
    p.drawPath(string);
    QPolygonF kite;
    kite << QPointF(402, 88) << QPointF(430, 118) << QPointF(402, 150) << QPointF(374, 118);
    p.setPen(QPen(QColor(150, 40, 60), 2));
    p.setBrush(QColor(250, 90, 100));
    p.drawPolygon(kite);
    p.setBrush(QColor(255, 210, 60));
    QPolygonF half;
    half << QPointF(402, 88) << QPointF(430, 118) << QPointF(402, 118);
    p.drawPolygon(half);
    // half is reused for the lower-left quarter, which together with the upper-right quarter gives
    // the kite two yellow triangles set diagonally.
    half = QPolygonF() << QPointF(402, 150) << QPointF(374, 118) << QPointF(402, 118);
    p.drawPolygon(half);
    // The title is fitted to a 330 x 120 box, starting from 96 pixels. With an outline ratio of
    // 0.12 it fits without shrinking only if the text plus 23 pixels of padding is no wider than
    // the box.
    bubbleText(p, "Wimblo", QRectF(40, 96, 330, 120), 96, QColor(255, 250, 120), QColor(255, 160, 40), QColor(40, 70, 160), 0.12);
    p.end();
    return img;
}

QImage banner()
{
    // 501 x 73 pixels, opaque. The gradient runs left to right, ending in warm yellow on the
    // right.
    const int W = 501, H = 73;
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, W, 0);
    g.setColorAt(0, QColor(240, 248, 255));
    g.setColorAt(0.6, QColor(228, 242, 255));
    g.setColorAt(1, QColor(255, 244, 220));
    p.fillRect(img.rect(), g);
    // Decoration stays on the right, clear of the title text on the left.
    QRandomGenerator rr = rng("banner");
    p.setPen(Qt::NoPen);
    const QColor cols[4] = {QColor(255, 190, 205, 150), QColor(180, 215, 255, 170), QColor(255, 225, 140, 170),
                            QColor(190, 235, 190, 170)};
    for (int i = 0; i < 16; ++i) {
        p.setBrush(cols[i % 4]);
        const double rad = rnd(rr, 4, 14);
        // Every bubble's centre falls between x = 330 and the right edge, which leaves the left
        // two-thirds plain.
        p.drawEllipse(QPointF(rnd(rr, 330, W), rnd(rr, 0, H)), rad, rad);
    }
    p.setBrush(QColor(255, 210, 80, 200));
    p.drawPath(starPath(QPointF(470, 24), 12, 5));
    p.setBrush(QColor(120, 180, 250, 200));
    p.drawPath(starPath(QPointF(430, 52), 8, 3.5, -70));
    QLinearGradient line(0, 0, W, 0);
    line.setColorAt(0, QColor(120, 180, 240, 0));
    line.setColorAt(0.5, QColor(120, 180, 240, 180));
    line.setColorAt(1, QColor(250, 170, 80, 200));
    // A 3-pixel line along the bottom edge, fading in from fully transparent at the left.
    p.fillRect(QRectF(0, H - 3, W, 3), line);
    p.end();
    return img;
}

// The desktop's icon of the program: the website globe with the Kid Mode face in front.
void appIcon(QPainter& p)
{
    // The globe takes the upper-left 78 units of the box.
    globe(p, QRectF(4, 4, 78, 78));
    p.save();
    // The 100-unit smiley is scaled by half and moved to (46, 46), so it fills 46 to 96 and covers
    // the globe's lower right.
    p.translate(46, 46);
    p.scale(0.5, 0.5);
    smiley(p);
    p.restore();
}

// ---------------------------------------------------------------- the item tables

void makeIcons()
{
    // The drawings are kept as Draw values so each can be rendered at several sizes below. Every
    // render starts again from the 100-unit design.
    const Draw back = [](QPainter& p) { badge(p, QColor(40, 150, 230)); fillGlyph(p, arrowPath(true, 48, 50, 0.95)); };
    const Draw forward = [](QPainter& p) { badge(p, QColor(40, 150, 230)); fillGlyph(p, arrowPath(false, 52, 50, 0.95)); };
    const Draw home = [](QPainter& p) { badge(p, QColor(250, 150, 30)); fillGlyph(p, housePath(50, 52, 0.95)); };
    const Draw quit = [](QPainter& p) { badge(p, QColor(225, 50, 50)); fillGlyph(p, crossPath()); };
    const Draw ok = [](QPainter& p) { badge(p, QColor(50, 170, 60)); fillGlyph(p, checkPath()); };
    const Draw addSite = [](QPainter& p) { globe(p, QRectF(4, 4, 76, 76)); plusBadge(p, QPointF(72, 72), 22); };
    const Draw website = [](QPainter& p) { globe(p, QRectF(6, 6, 88, 88)); };
    const Draw kid = [](QPainter& p) { smiley(p); };

    // Kid Mode toolbar and buttons.
    saveMasked(render(36, 36, back), "Arrow_10.png", "Arrow_10Mask.png");
    // The pictures with a mask are saved opaque, beside a grey mask. The savePng ones keep their
    // transparency inside the PNG.
    saveMasked(render(36, 36, forward), "Arrow_8.png", "Arrow_8Mask.png");
    saveMasked(render(36, 36, home), "House.png", "HouseMask.png");
    saveMasked(render(36, 36, quit), "Delete_3.png", "Delete_3Mask.png");

    // Main menu (16 x 16) and main toolbar (32 x 32).
    saveMasked(render(16, 16, addSite), "v_1_0904.png", "v_1_0904Mask1.png");
    saveMasked(render(16, 16, sitesList), "v_1_02111.png", "v_1_0211Mask1.png");
    // The gear, scissors, copy, paste, eraser, languages, information and help icons are saved
    // this way, with transparency in the PNG and no mask file.
    savePng(render(16, 16, gear), "v_1_09081.png");
    // At 21 x 22 the cross is stretched by 0.21 across and 0.22 down. The tick below uses the same
    // size.
    saveMasked(render(21, 22, quit), "v_1_0907.png", "v_1_0907Mask.png");
    saveMasked(render(16, 16, back), "v_1_0709.png", "v_1_0709Mask3.png");
    savePng(render(16, 16, scissors), "v_1_0608.png");
    savePng(render(16, 16, copyIcon), "v_1_0610.png");
    savePng(render(16, 16, pasteIcon), "v_1_0609.png");
    savePng(render(16, 16, eraser), "v_1_0809.png");
    saveMasked(render(16, 16, forward), "v_1_08013.png", "v_1_0801Mask3.png");
    saveMasked(render(16, 16, home), "v_1_01033.png", "v_1_0103Mask3.png");
    saveMasked(render(16, 16, kid), "v_1_05012.png", "v_1_0501Mask1.png");
    savePng(render(16, 16, languages), "v_1_0413.png");
    savePng(render(16, 16, infoIcon), "Symbol-Information.png");
    savePng(render(16, 16, helpIcon), "Symbol-Help.png");
    saveMasked(render(32, 32, back), "v_1_07092.png", "v_1_0709Mask1.png");
    saveMasked(render(32, 32, forward), "v_1_08011.png", "v_1_0801Mask1.png");
    savePng(render(32, 32, home), "v_1_01032.png");
    savePng(render(32, 32, addSite), "v_1_09041.png");
    saveMasked(render(32, 32, sitesList), "v_1_0211.png", "v_1_0211Mask.png");
    savePng(render(32, 32, gear), "v_1_0908.png");
    saveMasked(render(32, 32, kid), "v_1_05011.png", "v_1_0501Mask.png");
    saveMasked(render(32, 32, website), "v_1_0308.png", "v_1_0308Mask1.png");
    // Password fields agree (the mismatch mark is v_1_0907 above).
    saveMasked(render(21, 22, ok), "v_1_0906.png", "v_1_0906Mask.png");
}

} // namespace

// Exit codes: 0 when every file was written, 1 when any write failed, 2 for bad arguments.
int main(int argc, char** argv)
{
    // Offscreen is forced so the tool runs during a build with no display. QGuiApplication is
    // still needed, for fonts and for QPainter text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The icon mode needs exactly three arguments after the program name. Any other count, unless
    // it is one, falls through to the usage message.
    if (argc == 4 && QByteArray(argv[1]) == "--app-icon") {
        bool ok = false;
        const int size = QByteArray(argv[2]).toInt(&ok);
        // The size must be a whole number from 16 to 1024. "abc" or 2000 is refused with exit code
        // 2 before anything is drawn.
        if (!ok || size < 16 || size > 1024) {
            std::fprintf(stderr, "bad icon size %s\n", argv[2]);
            return 2;
        }
        const QString file = QString::fromLocal8Bit(argv[3]);
        // The icon's folder is created first, so a fresh build folder is no obstacle. If it still
        // cannot be written, report counts the failure and the exit code is 1.
        QDir().mkpath(QFileInfo(file).absolutePath());
        report(render(size, size, appIcon).save(file, "PNG"), file);
        // In icon mode only the one file is written; none of the Resources pictures are drawn.
        return failures == 0 ? 0 : 1;
    }
    // Any count other than one folder argument, including none at all, prints both forms of use
    // and returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n       %s --app-icon <size> <file.png>\n", argv[0], argv[0]);
        return 2;
    }
    outDir = QString::fromLocal8Bit(argv[1]);
    // mkpath's result is not checked. A folder that cannot be made shows up as a failure for each
    // file, through report.
    QDir().mkpath(outDir);

    makeIcons();
    // Tiles are saved as JPEG at the default quality of 90, under their ".dat" names.
    for (const Site& s : kSites)
        saveJpeg(siteTile(s), s.file);
    for (int i = 0; i < 12; ++i) {
        const QImage bg = background(i);
        // Two digits with a leading zero: i = 0 gives "01", and i = 11 gives "12".
        const QString nn = QString::number(i + 1).rightJustified(2, '0');
        saveJpeg(bg, "bkgPic" + nn + ".dat", 86);
        // The thumbnail is scaled to exactly 50 x 30, ignoring the aspect ratio. The 1.6 ratio of
        // 1280 x 800 becomes about 1.67, slightly wider.
        saveJpeg(bg.scaled(50, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "thbkgPic" + nn + ".dat", 92);
    }
    // The splash and the banner are written last, both at quality 92, under real ".jpg" names.
    saveJpeg(splash(), "programsplash.jpg", 92);
    saveJpeg(banner(), "programbanner.jpg", 92);
    return failures == 0 ? 0 : 1;
}
