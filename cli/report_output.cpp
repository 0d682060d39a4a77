#include "report_output.h"

#include "json_printer.h"
#include "text_printer.h"

namespace kestrava::cli {

const ReportPrinter& PrinterFor(const OutputStyle& style) {
    return style.json ? JsonPrinter() : TextPrinter();
}

void PrintRunReport(std::FILE* out, const RunReport& report, const OutputStyle& style) {
    PrinterFor(style).PrintRun(out, report, style);
}

void PrintUndoReport(std::FILE* out, const UndoReport& report, const OutputStyle& style) {
    PrinterFor(style).PrintUndo(out, report, style);
}

void PrintCount(std::FILE* out, std::size_t count, const OutputStyle& style) {
    PrinterFor(style).PrintCount(out, count);
}

void PrintFolderReport(std::FILE* out, std::string_view folder, const RunReport& report,
                       const OutputStyle& style) {
    PrinterFor(style).PrintFolder(out, folder, report, style);
}

void PrintFolderProblem(std::FILE* out, std::string_view folder, FolderProblem problem, int error,
                        const OutputStyle& style) {
    PrinterFor(style).PrintFolderProblem(out, folder, problem, error);
}

void PrintTreeSummary(std::FILE* out, const TreeReport& report, const OutputStyle& style) {
    PrinterFor(style).PrintTreeSummary(out, report, style);
}

void PrintTreeCount(std::FILE* out, const TreeCount& count, const OutputStyle& style) {
    PrinterFor(style).PrintTreeCount(out, count);
}

}  // namespace kestrava::cli
