#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace kestrine {

// A plain Qt form with the calculator's controls at their places, to measure the calculator's
// own start-up cost against: in Qt's default font, or in the calculator's (Tahoma, which the
// caller registers where the system has it outside its font configuration, and Courier New).
class PlainForm : public QWidget {
  public:
    explicit PlainForm(bool calculatorFonts = false) {
        if (calculatorFonts) setFont(PixelFont("Tahoma", 11));
        resize(447, 529);
        bar_.setGeometry(0, 0, 447, 30);
        for (int i = 0; i < 6; ++i) {
            auto* button = new QToolButton(&bar_);
            button->setFixedSize(31, 30);
            bar_.addWidget(button);
        }
        for (int i = 0; i < 5; ++i) {
            (new QCheckBox("Hot 1", this))->setGeometry(25, 50 + 40 * i, 49, 17);
            (new QLineEdit("35.0", this))->setGeometry(80, 48 + 40 * i, 73, 21);
            auto* difference = new QLabel("dta = 24.0", this);
            if (calculatorFonts) difference->setFont(PixelFont("Courier New", 11));
            difference->move(208, 142 + 19 * i);
        }
        for (int i = 0; i < 3; ++i) {
            auto* radio = new QRadioButton("Counter-flow", this);
            radio->setGeometry(181, 51 + 25 * i, 240, 17);
            group_.addButton(radio);
        }
        QPixmap picture(377, 241);
        picture.fill(Qt::white);
        auto* diagram = new QLabel(this);
        diagram->setPixmap(picture);
        diagram->setGeometry(56, 248, 377, 241);
        auto* slider = new QSlider(Qt::Vertical, this);
        slider->setGeometry(16, 248, 33, 243);
        auto* status = new QLabel("Solved...", this);
        if (calculatorFonts) status->setFont(PixelFont("Tahoma", 19));
        status->setGeometry(56, 497, 70, 23);
    }

  private:
    static QFont PixelFont(const char* family, int pixels) {
        QFont font(family);
        font.setPixelSize(pixels);
        return font;
    }

    QToolBar bar_{this};
    QButtonGroup group_;
};

}  // namespace kestrine
