#include "controls/ScaledStyle.h"

#include <QApplication>
#include <QEvent>
#include <QIconEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace controls {

namespace {

bool grows(QStyle::PixelMetric metric) {
    switch (metric) {
    case QStyle::PM_IndicatorWidth:
    case QStyle::PM_IndicatorHeight:
    case QStyle::PM_ExclusiveIndicatorWidth:
    case QStyle::PM_ExclusiveIndicatorHeight:
    case QStyle::PM_SmallIconSize:
    case QStyle::PM_ScrollBarExtent:
    case QStyle::PM_ScrollBarSliderMin:
        return true;
    default:
        return false;
    }
}

// An icon drawn at the size it is asked for: the nearest of the icon's own pixmaps, made larger or
// smaller where none has that size.
class AnySizeIcon : public QIconEngine {
public:
    explicit AnySizeIcon(QIcon own)
        : own_(std::move(own)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, drawn);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap nearest = own_.pixmap(size, mode, state);
        if (nearest.isNull() || nearest.size() == size)
            return nearest;
        return nearest.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return size;
    }
    QIconEngine* clone() const override { return new AnySizeIcon(own_); }

private:
    QIcon own_;
};

// Restores a flag when the drawing that set it ends.
class Raised {
public:
    explicit Raised(bool& flag)
        : flag_(flag) {
        flag_ = true;
    }
    ~Raised() { flag_ = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& flag_;
};

} // namespace

// A style of the application's kind of its own, made by name: taking the application's style object
// itself would make every window of the program grow.
ScaledStyle::ScaledStyle(QObject* owner)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
    setParent(owner);
}

void ScaledStyle::setFactor(double factor) {
    if (qFuzzyCompare(factor, factor_))
        return;
    factor_ = factor;
    // Scroll areas place their bars, and views their items, anew on a change of style.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->style() == this) {
            QEvent change(QEvent::StyleChange);
            QApplication::sendEvent(widget, &change);
        }
    }
}

void ScaledStyle::use(QWidget* widget) {
    widget->setStyle(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setStyle(this);
}

int ScaledStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // Lists show the small icons they were drawn with; a style's larger list icons (Fusion asks for 24
    // pixels) would only leave room around a 16-pixel folder icon.
    if (metric == PM_ListViewIconSize)
        metric = PM_SmallIconSize;
    const int own = QProxyStyle::pixelMetric(metric, option, widget);
    if (drawingUnscaled_ || !grows(metric))
        return own;
    return std::max(1, qRound(own * factor_));
}

QIcon ScaledStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                const QWidget* widget) const {
    return QIcon(new AnySizeIcon(QProxyStyle::standardIcon(icon, option, widget)));
}

void ScaledStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr || qFuzzyCompare(factor_, 1.0) || drawingUnscaled_) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The bar at the style's own size, magnified to the place it has: the arrows grow with it.
    QStyleOptionSlider own = *bar;
    own.rect = QRect(0, 0, qCeil(bar->rect.width() / factor_), qCeil(bar->rect.height() / factor_));
    const Raised unscaled(drawingUnscaled_);
    painter->save();
    painter->translate(bar->rect.topLeft());
    painter->scale(factor_, factor_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QProxyStyle::drawComplexControl(control, &own, painter, widget);
    painter->restore();
}

} // namespace controls
