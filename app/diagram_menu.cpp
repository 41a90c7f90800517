/*
 * Gives the diagram a right-click menu that copies its picture, saves it as a PNG file or copies
 * the window's results as text. The menu object filters the view's events, catches the
 * context-menu request and pops the menu up; the chosen action then calls its method. Picture and
 * results are fetched when the action runs, not when the menu opens, so they match the latest
 * pass. The save path comes from a replaceable chooser, which starts out as the file dialog.
 */
#include "app/diagram_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>

#include "app/window_logic.h"

namespace kestrine {
namespace {

QString ChooseWithDialog(QWidget* parent, const QString& proposed) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save picture as"), proposed,
                                        QStringLiteral("PNG image (*.png)"));
}

}  // namespace

DiagramMenu::DiagramMenu(DiagramView& view, std::string documentsFolder,
                         std::function<void(const std::string&)> reportError, ResultsSource results)
    : QObject(&view),
      view_(view),
      documentsFolder_(std::move(documentsFolder)),
      reportError_(std::move(reportError)),
      results_(std::move(results)),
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
        // "Copy results" stays enabled without a picture, as it reads only the results source.
        copyPicture_->setEnabled(havePicture);
        savePicture_->setEnabled(havePicture);
        // popup() returns at once, so the chosen action runs later from the event loop.
        menu_.popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DiagramMenu::CopyPicture() {
    // The methods are public and can be called without the menu, so its check is repeated here.
    if (view_.Image().isNull()) return;
    QApplication::clipboard()->setImage(view_.Image());
}

void DiagramMenu::SavePicture() {
    if (view_.Image().isNull()) return;
    const QString proposed =
        QString::fromStdString(documentsFolder_) + QStringLiteral("Temperature profiles.png");
    QString path = chooser_(view_.window(), proposed);
    if (path.isEmpty()) return;
    // "run1" becomes "run1.png", while "run1.jpg" keeps its name and still receives PNG data,
    // because the format is fixed below.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    if (!view_.Image().save(path, "PNG") && reportError_) {
        reportError_(ErrorReportText("Could not save the picture to " + path.toStdString()));
    }
}

void DiagramMenu::CopyResults() {
    QApplication::clipboard()->setText(QString::fromStdString(ResultsTable(results_())));
}

void InstallDiagramMenu(DiagramView& view, std::string documentsFolder,
                        std::function<void(const std::string&)> reportError,
                        DiagramMenu::ResultsSource results) {
    // The view owns it, as its parent.
    new DiagramMenu(view, std::move(documentsFolder), std::move(reportError), std::move(results));
}

}  // namespace kestrine
