/*
 * Moves a case between the calculator window, its rating window and files: saving gathers the
 * windows into one document, opening spreads a document over them, and exporting prints the same
 * document as a PDF. Save, Open and ExportReport only ask for a path and show the message they get
 * back; the work is in SaveTo, OpenFrom and ExportReportTo, which return an empty string on
 * success. The document last taken is kept in base units as the start of the next save.
 */
#include "app/case_commands.h"

#include <QDateTime>
#include <QFileDialog>
#include <QMessageBox>
#include <exception>

#include "app/main_form.h"
#include "app/rating_logic.h"
#include "app/report_pdf.h"
#include "text/message_text.h"

namespace kestrine {

CaseCommands::CaseCommands(TMainForm& form, std::string documentsFolder)
    : form_(form), folder_(std::move(documentsFolder)) {
    // The callbacks hold this object's address, so it must stay where it was made while they can
    // be called. The folder is joined to the file name as it is and has to end with a separator:
    // "/docs/" gives "/docs/case.json".
    ChooseFile = [this](bool save) {
        const QString filter = QStringLiteral("Case files (*.json);;All files (*)");
        const QString start = QString::fromStdString(folder_);
        const QString file =
            save ? QFileDialog::getSaveFileName(&form_, QStringLiteral("Save case"),
                                                start + QStringLiteral("case.json"), filter)
                 : QFileDialog::getOpenFileName(&form_, QStringLiteral("Open case"), start, filter);
        return file.toStdString();
    };
    ChooseReportFile = [this] {
        return QFileDialog::getSaveFileName(
                   &form_, QStringLiteral("Export report"),
                   QString::fromStdString(folder_) + QStringLiteral("report.pdf"),
                   QStringLiteral("PDF files (*.pdf)"))
            .toStdString();
    };
    ShowError = [this](const std::string& message) {
        QMessageBox::warning(&form_, QStringLiteral("Kestrine"), QString::fromStdString(message));
    };
}

CaseDocument CaseCommands::Document() const {
    // Works on a copy, so building a document to save or export leaves the opened case as it was;
    // with none opened, defaults fill what the windows do not give.
    CaseDocument doc = opened_.value_or(CaseDocument{});
    const CaseRequest shown = form_.CalculatorCase();
    doc.solve.values = shown.values;
    doc.solve.known = shown.known;
    doc.solve.flow = shown.flow;
    doc.solve.shells = shown.shells;
    // Until the panel is made (a case that holds them makes it), the floor, sizing and fouling
    // are those of the file opened: the defaults.
    if (form_.PanelMade()) {
        doc.solve.ftMin = shown.ftMin;
        doc.solve.sizing = shown.sizing;
        doc.fouling = form_.CalculatorFouling();
    }
    if (const RatingWindow* rating = form_.Rating())
        doc.rating = CaseOfEntries(rating->Entries(), rating->View());
    // The window's numbers are in base units, whatever it shows.
    doc.units.reset();
    return doc;
}

std::string CaseCommands::Take(const CaseDocument& given) {
    // The window computes in base units and converts to its own for its boxes.
    CaseDocument doc;
    // Both refusals, a failed conversion to base units and an arrangement the calculator will not
    // take, come before the first window is touched, so the case on screen stays whole.
    try {
        doc = InBaseUnits(given);
    } catch (const CaseFileError& e) {
        return e.what();
    }
    if (std::string refused = CalculatorRefuses(doc.solve.flow, doc.solve.shells);
        !refused.empty()) {
        return "field solve.flow: " + refused;
    }
    form_.TakePanelEntries(doc.solve.ftMin, doc.solve.sizing, doc.fouling);
    form_.TakeCalculatorCase(doc.solve);
    if (doc.rating) {
        form_.OpenRatingWindow();
        form_.Rating()->SetEntries(EntriesOfCase(*doc.rating));
    }
    // Kept only once the windows have taken the case, so Document does not build on a refused one.
    opened_ = doc;
    return {};
}

std::string CaseCommands::SaveTo(const std::string& path) {
    try {
        // Document runs before the file is written, so a box without a number raises here and
        // leaves the file alone.
        SaveCaseFile(path, Document());
        return {};
    } catch (const std::exception& e) {
        return std::string("The case was not saved: ") + e.what();
    }
}

std::string CaseCommands::OpenFrom(const std::string& path) {
    try {
        const CaseDocument doc = LoadCaseFile(path);
        // Take knows no path, so the file's name is added here; loading errors arrive as
        // exceptions and take the branch below.
        if (std::string refused = Take(doc); !refused.empty())
            return "The case was not opened: " + FileNameText(path) + ": " + refused;
        return {};
    } catch (const std::exception& e) {
        return std::string("The case was not opened: ") + e.what();
    }
}

std::string CaseCommands::ExportReportTo(const std::string& path) {
    try {
        ReportContent content;
        content.program = form_.windowTitle().toStdString();
        content.date = QDateTime::currentDateTimeUtc()
                           .toString(QStringLiteral("yyyy-MM-dd hh:mm 'UTC'"))
                           .toStdString();
        // The values go in base units, with the window's choice of units beside them.
        content.document = Document();
        content.units = form_.Units();
        return WriteReportPdf(path, std::move(content), form_.DiagramPicture());
    } catch (const std::exception& e) {
        return std::string("The report was not exported: ") + e.what();
    }
}

void CaseCommands::ExportReport() {
    const std::string path = ChooseReportFile();
    if (path.empty()) return;
    if (std::string message = ExportReportTo(path); !message.empty()) ShowError(message);
}

void CaseCommands::Save() {
    const std::string path = ChooseFile(true);
    if (path.empty()) return;
    if (std::string message = SaveTo(path); !message.empty()) ShowError(message);
}

void CaseCommands::Open() {
    const std::string path = ChooseFile(false);
    if (path.empty()) return;
    if (std::string message = OpenFrom(path); !message.empty()) ShowError(message);
}

}  // namespace kestrine
