#pragma once

#include <functional>
#include <optional>
#include <string>

#include "solve/case_file.h"

// "Save case" and "Open case" of the calculator window: the case document of what the window
// and its rating window hold, written to and read from a case file.
namespace kestrine {

class TMainForm;

class CaseCommands {
  public:
    CaseCommands(TMainForm& form, std::string documentsFolder);

    // The file to save to (save) or to open; "" when the user cancels. File dialogs, unless a
    // test puts its own.
    std::function<std::string(bool save)> ChooseFile;
    // Tells the user why a file was not saved or opened; a message box unless replaced.
    std::function<void(const std::string& message)> ShowError;

    void Save();
    void Open();
    // "Export report…": the one-page PDF of what the windows hold.
    void ExportReport();
    std::string ExportReportTo(const std::string& path);
    // The PDF file to export to; "" when the user cancels.
    std::function<std::string()> ChooseReportFile;

    // The document the windows hold now: the calculator's case, the rating window's entries,
    // and what an opened case held that the windows do not show (sizing, fouling, units).
    // Raises where a box holds no number.
    CaseDocument Document() const;
    // Takes a document into the windows; returns "" or why not, having changed nothing.
    std::string Take(const CaseDocument& document);

    // Writes and reads the file; returns "" or the message for the user.
    std::string SaveTo(const std::string& path);
    std::string OpenFrom(const std::string& path);

  private:
    TMainForm& form_;
    std::string folder_;
    std::optional<CaseDocument> opened_;
};

}  // namespace kestrine
