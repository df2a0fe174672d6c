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

    static QImage tipImage();

protected:
    void paintEvent(QPaintEvent *event) override;
};
