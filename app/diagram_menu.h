#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QObject>
#include <functional>
#include <string>

#include "app/results_table.h"
#include "app/window_logic.h"
#include "draw/diagram_view.h"

// The diagram's right-click menu: the picture to the clipboard or to a PNG file, and the
// window's results to the clipboard as a tab-separated table. Saving and copying the results
// have keys of their own, which work wherever the focus is in the view's window.
namespace kestrine {

// The action's keys (WindowKeys) as Qt takes them, and as a tooltip shows them: "F5",
// "Shift+F10 or Menu".
QList<QKeySequence> KeySequences(WindowKeyAction action);
QString KeyText(WindowKeyAction action);

class DiagramMenu : public QObject {
    Q_OBJECT
  public:
    // Asks where to save; proposed is a full path in the starting folder. An empty answer
    // cancels.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;

    using ResultsSource = std::function<ShownResults()>;

    // documentsFolder (ending with "/") is where saving starts; reportError shows a failure
    // to save; results gives what the window shows when "Copy results" is chosen.
    DiagramMenu(DiagramView& view, std::string documentsFolder,
                std::function<void(const std::string&)> reportError, ResultsSource results);

    void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
    QMenu& Menu() { return menu_; }

    // Opens the menu over the view's top-left corner with its first usable entry chosen, as
    // the keyboard opens it.
    void PopUpOverView();

    void CopyPicture();
    void SavePicture();
    void CopyResults();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void EnablePictureEntries();

    DiagramView& view_;
    std::string documentsFolder_;
    std::function<void(const std::string&)> reportError_;
    ResultsSource results_;
    FileChooser chooser_;
    QMenu menu_;
    QAction* copyPicture_;
    QAction* savePicture_;
    QAction* copyResults_;
};

// Gives the view its menu, owned by the view.
DiagramMenu& InstallDiagramMenu(DiagramView& view, std::string documentsFolder,
                                std::function<void(const std::string&)> reportError,
                                DiagramMenu::ResultsSource results);

}  // namespace kestrine
