#pragma once

#include <QImage>
#include <QWidget>

// Shown in place of the template browser while there are no image templates: white, with
// the tip picture at its natural size in the middle.
class LMImageWaterTemplateTipView : public QWidget
{
    Q_OBJECT

public:
    explicit LMImageWaterTemplateTipView(QWidget *parent = nullptr);

    // The tip picture; its double-resolution drawing on a device of more than one pixel
    // per unit.
    static QImage tipImage(double devicePixelRatio = 1.0);

protected:
    void paintEvent(QPaintEvent *event) override;
};
