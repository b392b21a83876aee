/*
 * Builds every user-facing text that takes values: a path, a row and column, a count, an option or
 * a stored value. Each text is assembled by concat from fixed Chinese wording and its arguments,
 * and file paths are always wrapped in Chinese quotation marks by quoted. The sheet-less and
 * sheet-naming overloads for grid limits fix the .xls format name and its limits, then add the
 * hint to save as .xlsx instead. The import-check findings share examplesPart, which attaches at
 * most the examples a caller joined and marks when more exist. Nothing here throws on bad values:
 * numbers are printed as given, and any row or column base is the caller's.
 */
#include "messages.h"

namespace messages {

namespace {

// Wraps the path in the curly quotation marks “ and ” without escaping anything inside it. An
// empty path gives just the two marks.
std::string quoted(std::string_view path) {
    std::string text = "“";
    text += path;
    text += "”";
    return text;
}

// Appends the parts in order, so a literal, a std::string and a std::string_view can be mixed in
// one call. Temporaries such as std::to_string(row) or quoted(path) live until the end of the full
// expression that calls concat, so the views in the list stay valid while they are appended.
std::string concat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) {
        text += part;
    }
    return text;
}

// "工作表“成绩”的" before what is wrong with a sheet of several; nothing for a workbook's one sheet.
std::string ofSheet(std::string_view sheet) {
    // The empty case lets a single-sheet workbook's text read straight on, as in "…：行数超过了…", while
    // a named sheet gives "…：工作表“成绩”的行数超过了…".
    return sheet.empty() ? std::string() : concat({"工作表", quoted(sheet), "的"});
}

} // namespace

std::string mainWindowCaption() {
    return concat({kAppTitle, "V2.0-[", kCredit, "]"});
}

// The label is chosen when the program is built, not when it runs: a Windows build and a Linux
// build name their system, and any other build gets the generic "系统".
std::string physicalMemoryLabel() {
#if defined(_WIN32)
    return "Windows  的可用物理内存：";
#elif defined(__linux__)
    return "Linux  的可用物理内存：";
#else
    return "系统的可用物理内存：";
#endif
}

// The prefix ends in a full-width colon, so userText on a std::logic_error("Table: no current
// row") yields "内部错误：Table: no current row".
std::string internalError(std::string_view detail) {
    return concat({"内部错误：", detail});
}

// The offending text is put in ASCII single quotes, so "abc" gives "'abc' 不是一个有效的整形值"; an empty
// text gives "'' 不是一个有效的整形值".
std::string notAnInteger(std::string_view text) {
    return concat({"'", text, "' 不是一个有效的整形值"});
}

std::string notAFloatingPoint(std::string_view text) {
    return concat({"'", text, "' is 不是一个有效的浮点值"});
}

// Adds the cell's place in full-width brackets after the plain conversion text; with "85分", row 5
// and column 4 the tail is "（第5行第4列）". Row and column are printed exactly as passed.
std::string notAFloatingPointAt(std::string_view text, int row, int column) {
    return concat({notAFloatingPoint(text), "（第", std::to_string(row), "行第", std::to_string(column), "列）"});
}

// Offers the user two ways out: put Data.mdb in the working folder, or create an empty catalogue
// with the catalogue-init command.
std::string catalogueMissing(std::string_view path) {
    return concat({"找不到目录数据库文件", quoted(path),
                   "。请把目录数据库 Data.mdb 放在工作文件夹中，"
                   "或用 catalogue-init 命令新建一个空的目录数据库"});
}

// Says the file is left untouched, so the user knows opening it made no change.
std::string catalogueIsAccess(std::string_view path) {
    return concat({"目录数据库文件", quoted(path),
                   "是 Microsoft Access 数据库。本程序的目录数据库为 SQLite 3 格式，"
                   "请先把它转换为本程序的目录数据库格式后再使用；该文件未做任何改动"});
}

std::string catalogueNotSqlite(std::string_view path) {
    return concat({"目录数据库文件", quoted(path), "不是本程序的目录数据库（SQLite 3 格式），无法打开"});
}

// Table and field names are inserted unquoted with spaces around them, unlike the quoted path.
std::string catalogueLacksTable(std::string_view path, std::string_view table) {
    return concat({"目录数据库文件", quoted(path), "缺少数据表 ", table, "，无法使用"});
}

std::string catalogueLacksField(std::string_view path, std::string_view table, std::string_view field) {
    return concat({"目录数据库文件", quoted(path), "的数据表 ", table, " 缺少字段 ", field, "，无法使用"});
}

std::string catalogueUnreadable(std::string_view path, std::string_view reason) {
    return concat({"无法打开目录数据库文件", quoted(path), "：", reason});
}

std::string catalogueOperationFailed(std::string_view reason) {
    return concat({"目录数据库操作失败：", reason});
}

std::string catalogueInUse(std::string_view path) {
    return concat({"目录数据库文件", quoted(path), "正被其他程序使用（已锁定），请关闭该程序后重试"});
}

// The row is named by its code and the value is quoted, so an empty or blank stored value still
// shows as “”. The range in the text is the signed 32-bit one.
std::string catalogueValueInvalid(std::string_view table, std::string_view field, std::string_view rowCode,
                                  std::string_view value) {
    return concat({"目录数据库已损坏：数据表 ", table, " 中", quoted(rowCode), "一行的字段 ", field, " 的值",
                   quoted(value), "不是 -2147483648 到 2147483647 之间的整数"});
}

std::string catalogueFileExists(std::string_view path) {
    return concat({"文件", quoted(path), "已经存在，未做任何改动"});
}

std::string catalogueCreated(std::string_view path) {
    return concat({"已新建空的目录数据库", quoted(path)});
}

std::string demoCatalogueCreated(std::string_view path) {
    return concat({"已新建演示目录数据库", quoted(path)});
}

// Every workbook-reading refusal starts with "无法打开工作簿“path”：" and then gives its cause; save
// refusals use "无法保存工作簿" instead.
std::string workbookUnreadable(std::string_view path) {
    return concat({"无法打开工作簿", quoted(path), "：文件不存在或无法读取"});
}

std::string workbookNotExcel97(std::string_view path) {
    return concat(
        {"无法打开工作簿", quoted(path), "：该文件不是 Excel 工作簿（.xls、.xlsx、.xlsm）或 CSV 文件（.csv）"});
}

std::string workbookEncrypted(std::string_view path) {
    return concat({"无法打开工作簿", quoted(path), "：该工作簿设有打开密码，请先取消密码后再导入"});
}

std::string workbookOldFormat(std::string_view path) {
    return concat({"无法打开工作簿", quoted(path),
                   "：该文件是 Excel 2.1-4.0 的旧格式，请先另存为 Excel 97-2003 工作簿（.xls）后再导入"});
}

// `detail` is meant to be one of the kWorkbook…, kZip… or kXlsx… texts and appears in full-width
// brackets after the general cause.
std::string workbookCorrupt(std::string_view path, std::string_view detail) {
    return concat({"无法打开工作簿", quoted(path), "：文件已损坏或不完整（", detail, "）"});
}

std::string workbookWithoutWorksheet(std::string_view path) {
    return concat({"无法打开工作簿", quoted(path), "：工作簿中没有工作表"});
}

std::string workbookIsXlsb(std::string_view path) {
    return concat({"无法打开工作簿", quoted(path),
                   "：该文件是 Excel 二进制工作簿（.xlsb），请先另存为 Excel 工作簿（.xlsx）后再导入"});
}

std::string workbookIsOds(std::string_view path) {
    return concat({"无法打开工作簿", quoted(path),
                   "：该文件是 OpenDocument 电子表格（.ods），请先另存为 Excel 工作簿（.xlsx）后再导入"});
}

// `detail` comes between the colon and the closing clause, e.g. kSheetTooManyRows gives "…：工作表超过
// 1048576 行，超出了成绩工作簿的上限".
std::string workbookTooLarge(std::string_view path, std::string_view detail) {
    return concat({"无法打开工作簿", quoted(path), "：", detail, "，超出了成绩工作簿的上限"});
}

// The limit and format are printed as passed. With sheet "成绩" and rows 65536 the middle reads
// "工作表“成绩”的行数超过了 <format> 工作表 65536 行的上限".
std::string workbookTooManyRows(std::string_view path, std::string_view format, int rows, std::string_view sheet) {
    return concat({"无法保存工作簿", quoted(path), "：", ofSheet(sheet), "行数超过了 ", format, " 工作表 ",
                   std::to_string(rows), " 行的上限"});
}

std::string workbookTooManyColumns(std::string_view path, std::string_view format, int columns,
                                   std::string_view sheet) {
    return concat({"无法保存工作簿", quoted(path), "：", ofSheet(sheet), "列数超过了 ", format, " 工作表 ",
                   std::to_string(columns), " 列的上限"});
}

// Beyond the .xls's grid, an .xlsx holds the sheet: the refusal says so.
std::string workbookTooManyRows(std::string_view path) {
    // Fixes the .xls format name and its 65536-row grid, then appends kSaveAsXlsxInstead, which
    // starts with a full-width comma so it joins the limit text as one sentence.
    return workbookTooManyRows(path, kXlsFormatName, 65536) + kSaveAsXlsxInstead;
}

// Same as the row case, with the .xls's 256 columns.
std::string workbookTooManyColumns(std::string_view path) {
    return workbookTooManyColumns(path, kXlsFormatName, 256) + kSaveAsXlsxInstead;
}

// As the sheet-less version, but names the sheet through ofSheet, for a workbook of several
// sheets.
std::string workbookTooManyRowsInSheet(std::string_view path, std::string_view sheet) {
    return workbookTooManyRows(path, kXlsFormatName, 65536, sheet) + kSaveAsXlsxInstead;
}

std::string workbookTooManyColumnsInSheet(std::string_view path, std::string_view sheet) {
    return workbookTooManyColumns(path, kXlsFormatName, 256, sheet) + kSaveAsXlsxInstead;
}

// `reason` follows the colon as given, for example a text from fileErrorReason.
std::string workbookSaveFailed(std::string_view path, std::string_view reason) {
    return concat({"无法保存工作簿", quoted(path), "：", reason});
}

std::string cellTextTooLong(std::string_view path, int row, int column, std::size_t characters,
                            std::string_view sheet) {
    // Unlike ofSheet, no "的" is added, because the row and column follow directly:
    // "工作表“成绩”第3行第2列的文字…". An empty sheet leaves the text starting with "第".
    const std::string where = sheet.empty() ? std::string() : concat({"工作表", quoted(sheet)});
    return concat({"无法保存工作簿", quoted(path), "：", where, "第", std::to_string(row), "行第",
                   std::to_string(column), "列的文字有 ", std::to_string(characters),
                   " 个字符，超过了单元格 32767 个字符的上限"});
}

std::string reportIsScoreWorkbook(std::string_view path) {
    return concat({"不能把报表保存为", quoted(path), "：它是当前导入的成绩工作簿，请换一个文件名"});
}

std::string reportNameWithoutFile(std::string_view path) {
    return concat({"报表文件名", quoted(path), "没有指明文件，请输入一个文件名"});
}

// Row and column are printed as passed; the text keeps its own "！" because it is not completed by
// the error box.
std::string badScore(int row, int column) {
    return concat({"对不起，第", std::to_string(row), "行第", std::to_string(column), "列数据错误，不能导入！"});
}

// The usage text comes first, then a blank line and each option in Chinese with its English line
// below it. The defaults described here are words only; this function sets nothing. The text ends
// in a newline, so it can be printed as it is.
std::string batchHelp() {
    return std::string(kBatchUsage) +
           "\n"
           "导入一个年级的成绩工作簿，按目录数据库生成报表，与窗口程序的“导入年级数据”和导出按钮完全相同。\n"
           "Imports one grade's score workbook and writes the reports exactly as the window's import and\n"
           "export buttons do.\n"
           "\n"
           "  --scores WORKBOOK        成绩工作簿（.xls、.xlsx、.xlsm 或 .csv，第 1 行为科目，每行一名学生）\n"
           "                           the score workbook (.xls, .xlsx, .xlsm or .csv: subjects in row 1,\n"
           "                           one student per row)\n"
           "  --db FILE                目录数据库，默认为当前文件夹中的 Data.mdb\n"
           "                           the catalogue database; default Data.mdb in the working folder\n"
           "  --percent P              参评人数 = 参考人数 * P %（默认 100）\n"
           "                           participation count = examinees x P % (the default, 100)\n"
           "  --catalogue-count        参评人数指定到班：用目录中各班的参评人数\n"
           "                           each class's participation count from the catalogue\n"
           "  --rule T1,C,T2,Q         参考人数 >= T1 时参评人数 = C；参考人数 < T2 时参评人数 = 参考人数 * Q %\n"
           "                           examinees >= T1: C; examinees < T2: examinees x Q % (this wins)\n"
           "  --absent RULE            缺考（空白、“缺考”或“缺”的成绩）的处理：refuse 不能导入（默认取目录中\n"
           "                           保存的评估设置，未保存时为 refuse），exclude 不计入统计，zero 按0分计\n"
           "                           absent scores (blank, \"缺考\" or \"缺\"): refuse to import (by default\n"
           "                           the stored settings, else refuse), exclude the student from the\n"
           "                           subject's figures, or count them as zero\n"
           "  --pass P                 及格线为满分的 P %（0 到 100 的整数；默认取目录中保存的评估设置，\n"
           "                           未保存时为 60）\n"
           "                           the pass line, P % of full marks (a whole number from 0 to 100; by\n"
           "                           default the evaluation settings stored in the catalogue, else 60)\n"
           "  --excellent P            优秀线为满分的 P %（同上，未保存时为 80；不能低于及格线）\n"
           "                           the excellence line, likewise (else 80; not below the pass line)\n"
           "  --low P                  低分线为满分的 P %（同上，未保存时为 40）\n"
           "                           the low-score line, likewise (else 40)\n"
           "  --weights A,B,C          平均分、及格率、优秀率的权重（%，和为 100；未保存时为 50,30,20）\n"
           "                           the weights of average, pass rate and excellence rate (%, adding up\n"
           "                           to 100; else 50,30,20)\n"
           "  --rank-cutoffs N,N,...   成绩分析表“名次段”的名次（1 到 1000000 的整数，最多 20 个；未保存时为\n"
           "                           10,20,50,100,200,500）\n"
           "                           the analysis workbook's rank cut-offs (whole numbers from 1 to\n"
           "                           1000000, at most 20; else 10,20,50,100,200,500)\n"
           "                           这些选项只对本次运行有效，不改变保存的设置\n"
           "                           these options hold for this run only; the stored settings stay\n"
           "  --class-report FILE      导出班级评估表 / write the class evaluation report\n"
           "  --teacher-report FILE    导出教师评估表 / write the teacher evaluation report\n"
           "  --analysis-report FILE   导出成绩分析表（一分四率、分数段、名次段，按全部参考学生统计，与参评人数\n"
           "                           无关；.xlsx 含图表）\n"
           "                           write the analysis workbook (rates, score bands, rank bands, over all\n"
           "                           students present, whatever the participation count; charts in .xlsx)\n"
           "  --student-report SSGGCC=FILE\n"
           "                           导出学校编号 SS、年级编号 GG、班级编号 CC 的学生成绩表（编号不区分大小写）；\n"
           "                           可重复\n"
           "                           write the student score report of the class with school code SS,\n"
           "                           grade code GG and class code CC (letter case ignored); repeatable\n"
           "                           报表文件名以 .xlsx 结尾（不区分大小写）时写成 Excel 工作簿，否则写成\n"
           "                           Excel 97-2003 工作簿（没有扩展名时加上 .xls）\n"
           "                           a report FILE ending in .xlsx (any letter case) is written as an Excel\n"
           "                           workbook, any other as an Excel 97-2003 workbook (.xls added when it\n"
           "                           has no extension)\n"
           "  --help                   显示本说明 / show this text\n"
           "\n"
           "成功信息写到标准输出；拒绝或出错时信息写到标准错误，退出状态为 1；命令行有误时退出状态为 2。\n"
           "Success messages go to standard output; a refusal or error goes to standard error with exit\n"
           "status 1; a command line that cannot be understood gives exit status 2.\n";
}

// Every batch option text names the option twice, once in the Chinese half and once in the English
// half after " / ".
std::string batchBadPercent(std::string_view option, std::string_view value) {
    return concat({"选项 ", option, " 的值", quoted(value), "不是 0 到 100 之间的整数 / option ", option,
                   " takes a whole number from 0 to 100"});
}

std::string batchBadRankCutoffs(std::string_view option, std::string_view value) {
    return concat({"选项 ", option, " 的值", quoted(value),
                   "不是用逗号分隔的 1 到 1000000 之间的整数（最多 20 个） / option ", option,
                   " takes up to 20 whole numbers from 1 to 1000000 separated by commas"});
}

std::string batchBadAbsence(std::string_view option, std::string_view value) {
    return concat({"选项 ", option, " 的值", quoted(value), "应为 refuse、exclude 或 zero / option ", option,
                   " takes refuse, exclude or zero"});
}

std::string batchBadWeights(std::string_view option, std::string_view value) {
    return concat({"选项 ", option, " 的值", quoted(value),
                   "应为三个 0 到 100 之间、和为 100 的整数，如 50,30,20 / option ", option,
                   " takes three whole numbers adding up to 100, e.g. 50,30,20"});
}

std::string batchSettingsConflict(std::string_view problem) {
    return concat({"评估设置有误：", problem, " / the evaluation settings of the options do not fit together"});
}

std::string batchMissingValue(std::string_view option) {
    return concat({"选项 ", option, " 缺少参数 / option ", option, " needs a value"});
}

// Only the option given second is named, in brackets after the English list of the three modes.
std::string batchOneParticipationMode(std::string_view option) {
    return concat({"参评人数定义只能给出一种 / only one of --percent, --catalogue-count, --rule (", option, ")"});
}

// The six characters are the school, grade and class codes, two each, as the help text explains.
std::string batchClassReportFormat(std::string_view option) {
    return concat(
        {option, " 的格式为 SSGGCC=FILE（六个字符的编号）/ ", option, " takes SSGGCC=FILE (six characters of codes)"});
}

std::string batchUnknownArgument(std::string_view argument) {
    return concat({"无法识别的参数 / unknown argument: ", argument});
}

std::string batchClassNotFound(std::string_view codes) {
    return concat({"目录中找不到学校、年级、班级编号为 ", codes, " 的班级"});
}

// Turns a platform file error into the reason for workbookSaveFailed. The switch has no default,
// so any value not handled above, including None, NameTaken and Other, ends at the general write
// error after it.
const char* fileErrorReason(common::platform::FileError error) {
    using common::platform::FileError;
    switch (error) {
    case FileError::DiskFull:
        return kDiskFull;
    case FileError::NoPermission:
        return kNoWritePermission;
    case FileError::NotFound:
        return kFolderMissing; // the file itself is being created: its folder is missing
    case FileError::InUse:
        return kFileInUse;
    case FileError::IsFolder:
        return kTargetIsFolder;
    case FileError::ReadOnly:
        return kFileReadOnly;
    case FileError::None:
    case FileError::NameTaken:
    case FileError::Other:
        break;
    }
    return kWriteError;
}

namespace {

// The examples of a finding after a colon, and "等" when they are not all.
std::string examplesPart(std::string_view examples, bool more) {
    // With `more` true, "等" follows the examples, as in "：第3行、第7行等". Empty examples still give the
    // full-width colon.
    return concat({"：", examples, more ? "等" : ""});
}

} // namespace

// Without an exam number only the row is shown, e.g. "第12行".
std::string sheetRowExample(int row, std::string_view examNumber) {
    std::string text = concat({"第", std::to_string(row), "行"});
    if (!examNumber.empty()) {
        text += concat({"（", examNumber, "）"});
    }
    return text;
}

// `rows` arrives already joined by the caller; only the exam number and the brackets are added
// here.
std::string duplicateExample(std::string_view examNumber, std::string_view rows) {
    return concat({examNumber, "（第", rows, "行）"});
}

std::string classExample(std::string_view codes, std::string_view className) {
    return concat({codes, " ", className});
}

std::string classSubjectsExample(std::string_view classExample, std::string_view subjects) {
    return concat({classExample, "：", subjects});
}

// `blankRow` is the row whose exam number is empty; `count` is how many data rows from there on
// were left out, and the examples follow after a colon.
std::string rowsBelowTheLastStudent(int blankRow, std::size_t count, std::string_view examples, bool more) {
    return concat({"第", std::to_string(blankRow), "行的考号为空，导入到此为止；从这一行起还有 ", std::to_string(count),
                   " 行数据没有导入", examplesPart(examples, more)});
}

// `count` students counted out of the evaluation, with the grade code shown in brackets so the
// user can compare it with their exam numbers.
std::string examNumbersOfNoClass(std::string_view gradeCode, std::size_t count, std::string_view examples, bool more) {
    return concat({std::to_string(count), " 名学生的考号不属于所导入年级（编号", gradeCode, "）的任何班级，不计入评估",
                   examplesPart(examples, more)});
}

// The text states that every repeated row is still counted, so the user knows the figures include
// the duplicates.
std::string repeatedExamNumbers(std::size_t count, std::string_view examples, bool more) {
    return concat({std::to_string(count), " 个考号重复出现，每一行都计入统计", examplesPart(examples, more)});
}

std::string classesWithoutStudents(std::size_t count, std::string_view examples, bool more) {
    return concat({std::to_string(count), " 个班级在工作簿中没有学生", examplesPart(examples, more)});
}

std::string classesLackingWorkbookSubjects(std::size_t count, std::string_view examples, bool more) {
    return concat({std::to_string(count), " 个班级的目录中有工作簿没有的科目", examplesPart(examples, more)});
}

// Explains the effect: a workbook subject with no catalogue entry leaves that class's teacher
// column empty.
std::string classesLackingCatalogueSubjects(std::size_t count, std::string_view examples, bool more) {
    return concat(
        {std::to_string(count), " 个班级的目录中没有工作簿中的科目，其任课教师一栏为空", examplesPart(examples, more)});
}

std::string subjectCountExample(std::string_view subject, std::size_t count) {
    return concat({subject, " ", std::to_string(count), " 个"});
}

// `examples` here are subjectCountExample texts such as "语文 3 个"; `count` is the total of absent
// scores over all subjects.
std::string absentScores(std::size_t count, std::string_view examples, bool more) {
    return concat({"共有 ", std::to_string(count), " 个缺考成绩（空白、“缺考”或“缺”）", examplesPart(examples, more)});
}

std::string gradeDecidedByTheFirstExamNumber(std::string_view firstCode, std::string_view usualCode,
                                             std::size_t usualCount) {
    // With first code "02", usual code "03" and 120, the text says the first exam number's grade
    // is “02” while 120 exam numbers have “03”, and that the first one decides.
    return concat({"第一个考号的年级编号是“", firstCode, "”，而 ", std::to_string(usualCount), " 个考号的年级编号是“",
                   usualCode, "”：导入的年级由第一个考号决定"});
}

// `field` is one of the k…Field labels; its quotation marks are written directly here and match
// those quoted uses.
std::string percentOutOfRange(std::string_view field) {
    return concat({"“", field, "”必须是 0 到 100 之间的整数"});
}

// `problem` is one of the fixed rule texts, such as kWeightsNotHundred or kExcellentBelowPass.
std::string storedSettingsInvalid(std::string_view problem) {
    return concat({"目录数据库中保存的评估设置无效：", problem});
}

std::string settingValueInvalid(std::string_view name, std::string_view value) {
    // The table name SZTable is fixed in the text; name and value are both quoted, so an empty
    // value shows as “”.
    return concat({"目录数据库已损坏：数据表 SZTable 中设置", quoted(name), "的值", quoted(value), "无法识别"});
}

// `fullMarks` is the caller's joined list of the differing full marks, and `largest` is the one
// the bands are divided by.
std::string bandsOfLargestFullMarks(std::string_view fullMarks, std::string_view largest) {
    return concat({"注：各班满分不同（", fullMarks, "），分数段按最高满分 ", largest, " 划分"});
}

} // namespace messages
