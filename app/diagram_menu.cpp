#include "app/diagram_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/window_logic.h"

namespace kestrine {
namespace {

QString ChooseWithDialog(QWidget* parent, const QString& proposed) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save picture as"), proposed,
                                        QStringLiteral("PNG image (*.png)"));
}

std::string ChildText(const QWidget& window, const char* name) {
    if (const auto* label = window.findChild<QLabel*>(name)) return label->text().toStdString();
    if (const auto* box = window.findChild<QLineEdit*>(name)) return box->text().toStdString();
    return {};
}

}  // namespace

DiagramMenu::DiagramMenu(DiagramView& view, std::string documentsFolder,
                         std::function<void(const std::string&)> reportError)
    : QObject(&view),
      view_(view),
      documentsFolder_(std::move(documentsFolder)),
      reportError_(std::move(reportError)),
      chooser_(ChooseWithDialog) {
    setObjectName("DiagramMenu");
    menu_.setObjectName("DiagramMenuPopup");
    copyPicture_ = menu_.addAction(QStringLiteral("Copy picture"), this, [this] { CopyPicture(); });
    savePicture_ = menu_.addAction(QString::fromUtf8("Save picture as\u2026"), this,
                                   [this] { SavePicture(); });
    menu_.addAction(QStringLiteral("Copy results"), this, [this] { CopyResults(); });
    view.installEventFilter(this);
}

bool DiagramMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &view_ && event->type() == QEvent::ContextMenu) {
        // Before the first pass there is no picture to hand out.
        const bool havePicture = !view_.Image().isNull();
        copyPicture_->setEnabled(havePicture);
        savePicture_->setEnabled(havePicture);
        menu_.popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DiagramMenu::CopyPicture() {
    if (view_.Image().isNull()) return;
    QApplication::clipboard()->setImage(view_.Image());
}

void DiagramMenu::SavePicture() {
    if (view_.Image().isNull()) return;
    const QString proposed =
        QString::fromStdString(documentsFolder_) + QStringLiteral("Temperature profiles.png");
    QString path = chooser_(view_.window(), proposed);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    if (!view_.Image().save(path, "PNG") && reportError_) {
        reportError_(ErrorReportText("Could not save the picture to " + path.toStdString()));
    }
}

void DiagramMenu::CopyResults() {
    const ShownResults shown = ReadShownResults(*view_.window());
    QApplication::clipboard()->setText(QString::fromStdString(ResultsTable(shown)));
}

void InstallDiagramMenu(DiagramView& view, std::string documentsFolder,
                        std::function<void(const std::string&)> reportError) {
    // The view owns it, as its parent.
    new DiagramMenu(view, std::move(documentsFolder), std::move(reportError));
}

ShownResults ReadShownResults(const QWidget& window) {
    ShownResults shown;
    const char* boxes[] = {"edH1", "edH2", "edC1", "edC2", "edDT"};
    for (std::size_t i = 0; i < shown.values.size(); ++i)
        shown.values[i] = ChildText(window, boxes[i]);
    for (const char* name : {"RadioButton1", "RadioButton2", "RadioButton3"}) {
        const auto* button = window.findChild<QRadioButton*>(name);
        if (button != nullptr && button->isChecked()) {
            shown.arrangement = button->text().toStdString();
        }
    }
    const char* labels[] = {"Label2", "Label3", "Label4", "Label5", "Label6"};
    for (std::size_t i = 0; i < shown.differences.size(); ++i)
        shown.differences[i] = ChildText(window, labels[i]);
    shown.status = ChildText(window, "Label1");
    return shown;
}

}  // namespace kestrine
