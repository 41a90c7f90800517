/*
 * Puts a popup menu on the diagram view that copies or saves its image and copies the results as
 * text. The menu object listens to the view: an event filter turns context-menu requests into the
 * popup, and the Drawn signal enables the picture entries once there is an image. The results come
 * through a callback when asked for and the image is read from the view each time, so no copy is
 * held here that could go stale.
 */
#include "app/diagram_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <utility>

namespace kestrine {
namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString ChooseWithDialog(QWidget* parent, const QString& proposed) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save picture as"), proposed,
                                        QStringLiteral("PNG image (*.png)"));
}

}  // namespace

QList<QKeySequence> KeySequences(WindowKeyAction action) {
    QList<QKeySequence> keys;
    // Read as portable text, the key names mean the same whatever the interface language; an empty
    // key is left out.
    for (const std::string_view key : {KeyFor(action).key, KeyFor(action).otherKey}) {
        if (!key.empty()) keys << QKeySequence(Latin1(key), QKeySequence::PortableText);
    }
    return keys;
}

QString KeyText(WindowKeyAction action) {
    const WindowKey& key = KeyFor(action);
    QString text = Latin1(key.key);
    if (!key.otherKey.empty()) text += QStringLiteral(" or ") + Latin1(key.otherKey);
    return text;
}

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
    copyResults_ = menu_.addAction(QStringLiteral("Copy results"), this, [this] { CopyResults(); });
    // Copy picture is given no key here, so it is not in the list.
    const std::pair<QAction*, WindowKeyAction> keyed[] = {
        {savePicture_, WindowKeyAction::SavePicture}, {copyResults_, WindowKeyAction::CopyResults}};
    for (const auto& [action, what] : keyed) {
        action->setShortcuts(KeySequences(what));
        action->setShortcutVisibleInContextMenu(true);
        // Held by the view too, the key works wherever the focus is in the view's window.
        view.addAction(action);
    }
    // Called once directly, as the view may have been drawn before this menu was connected to it.
    EnablePictureEntries();
    connect(&view, &DiagramView::Drawn, this, [this] { EnablePictureEntries(); });
    view.installEventFilter(this);
}

void DiagramMenu::EnablePictureEntries() {
    // Before the first pass there is no picture to hand out.
    const bool havePicture = !view_.Image().isNull();
    copyPicture_->setEnabled(havePicture);
    savePicture_->setEnabled(havePicture);
}

bool DiagramMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &view_ && event->type() == QEvent::ContextMenu) {
        menu_.popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        // True ends the event here, so the view does not handle the request as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DiagramMenu::PopUpOverView() {
    // popup returns at once, unlike exec, so an entry can be chosen while the menu is open. Before
    // the first pass both picture entries are disabled and the choice falls on the third, "Copy
    // results".
    menu_.popup(view_.mapToGlobal(QPoint(0, 0)));
    for (QAction* action : menu_.actions()) {
        if (action->isEnabled()) {
            menu_.setActiveAction(action);
            break;
        }
    }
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
    // A bare name gets the suffix: "profile" becomes "profile.png".
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    // The image is read anew after the chooser closes, so if the view was redrawn meanwhile, the
    // newer picture is written.
    if (!view_.Image().save(path, "PNG") && reportError_) {
        reportError_(ErrorReportText("Could not save the picture to " + path.toStdString()));
    }
}

void DiagramMenu::SetChartsOpener(std::function<void()> open) {
    // Each call adds another entry at the end of the menu. The view holds this action too: on the
    // popup alone its key would not work while the menu is closed.
    QAction* charts = menu_.addAction(QStringLiteral("Charts"), this, std::move(open));
    charts->setShortcuts(KeySequences(WindowKeyAction::ShowCharts));
    charts->setShortcutVisibleInContextMenu(true);
    view_.addAction(charts);
}

void DiagramMenu::CopyResults() {
    QApplication::clipboard()->setText(QString::fromStdString(ResultsTable(results_())));
}

DiagramMenu& InstallDiagramMenu(DiagramView& view, std::string documentsFolder,
                                std::function<void(const std::string&)> reportError,
                                DiagramMenu::ResultsSource results) {
    // The view owns it, as its parent.
    return *new DiagramMenu(view, std::move(documentsFolder), std::move(reportError),
                            std::move(results));
}

}  // namespace kestrine
