// The start-up benchmark's yardstick, a program of Qt's alone: a plain form with the
// calculator's controls (with --calculator-fonts, in the calculator's fonts), reporting when its
// first paint has been drawn, as the calculator's probe does.
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <cstring>

#include "bench/first_paint.h"
#include "bench/plain_form.h"

int main(int argc, char** argv) {
    const bool calculatorFonts = argc > 1 && std::strcmp(argv[1], "--calculator-fonts") == 0;
    QApplication app(argc, argv);
    // Where the calculator finds Tahoma.
    const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (calculatorFonts && QFile::exists(tahoma)) QFontDatabase::addApplicationFont(tahoma);
    kestrine::PlainForm form(calculatorFonts);
    form.show();
    kestrine::bench::WatchFirstPaint(form);
    return QApplication::exec();
}
