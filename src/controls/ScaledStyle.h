#pragma once

#include <QProxyStyle>

namespace controls {

// The application's style with check boxes, icons and scroll bars grown (or shrunk) by a factor, so that
// they keep their size beside captions that grow with the window. Scroll bars are drawn as the style
// draws them at their own size and magnified, arrows included; icons are drawn at the size asked, from
// the style's nearest one; everything else is the style's own.
// Widgets take it through setStyle (use()), which reaches no child by itself.
class ScaledStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ScaledStyle(QObject* owner);

    double factor() const { return factor_; }
    // Takes the new factor; the widgets that use this style lay out their parts again.
    void setFactor(double factor);
    // Gives the widget and everything in it this style.
    void use(QWidget* widget);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    // The style's icon, drawn at any size asked: a style that has a folder icon of 16 pixels only would
    // otherwise leave it at 16 beside captions twice as high.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    double factor_ = 1.0;
    // While a scroll bar is drawn at the style's own size, the metrics are the style's own as well.
    mutable bool drawingUnscaled_ = false;
};

} // namespace controls
