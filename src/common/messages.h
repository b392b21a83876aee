#pragma once

#include "platform.h"

#include <cstddef>
#include <string>
#include <string_view>

// Every text the program shows to its user, in one place, so that the window and the batch
// command say the same words. Texts without a closing full stop are shown by the general error
// box, which adds it.
namespace messages {

// Application and captions.
inline constexpr const char* kAppTitle = "睿衡达成绩评估系统";
inline constexpr const char* kCredit = "睿衡达项目组";
inline constexpr const char* kWarningCaption = "警告";
inline constexpr const char* kInformationCaption = "信息";
inline constexpr const char* kConfirmationCaption = "确认";
inline constexpr const char* kErrorCaption = "错误";
inline constexpr const char* kOkButton = "确定";
inline constexpr const char* kYesButton = "是[&Y]";
inline constexpr const char* kNoButton = "否[&N]";
// "睿衡达成绩评估系统V2.0-[" + credit + "]".
std::string mainWindowCaption();

// Catalogue editing: required fields.
inline constexpr const char* kEnterCode = "请输入'编号'！";
inline constexpr const char* kEnterSchoolName = "请输入'学校名称'！";
inline constexpr const char* kEnterGradeName = "请输入'年级名称'！";
inline constexpr const char* kEnterClassName = "请输入'班级名称'！";
inline constexpr const char* kEnterSubjectName = "请输入'科目名称'！";
inline constexpr const char* kEnterTeacher = "请输入'任课教师'！";
inline constexpr const char* kEnterFullMarks = "请输入'总分'！";
// Catalogue editing: uniqueness.
inline constexpr const char* kCodeExists = "'编号'已经存在，请重新输入！";
inline constexpr const char* kSubjectNameExists = "'科目名称'已经存在，请重新输入！";
// Catalogue editing: selection.
inline constexpr const char* kSelectSchool = "请选择一条学校记录后再进行此操作！";
inline constexpr const char* kSelectGrade = "请选择一条年级记录后再进行此操作！";
inline constexpr const char* kSelectClass = "请选择一条班级记录后再进行此操作！";
inline constexpr const char* kSelectSubject = "请选择一条科目记录后再进行此操作！";
// Catalogue editing: deletion.
inline constexpr const char* kConfirmDelete = "一定要删除该记录吗？";
inline constexpr const char* kSchoolInUse = "该学校正在使用，不能删除！";
inline constexpr const char* kGradeInUse = "该年级正在使用，不能删除！";
inline constexpr const char* kClassInUse = "该班级正在使用，不能删除！";

// Main window: list group boxes, entry panel (captions by entry mode), buttons, list columns.
inline constexpr const char* kSchoolList = "学校列表";
inline constexpr const char* kGradeList = "年级列表";
inline constexpr const char* kClassList = "班级列表";
inline constexpr const char* kSubjectList = "科目列表";
inline constexpr const char* kSchoolEntry = "学校录入";
inline constexpr const char* kGradeEntry = "年级录入";
inline constexpr const char* kClassEntry = "班级录入";
inline constexpr const char* kSubjectEntry = "科目录入";
inline constexpr const char* kCodeLabel = "编    号：";
inline constexpr const char* kSchoolNameLabel = "学校名称：";
inline constexpr const char* kGradeNameLabel = "年级名称：";
inline constexpr const char* kClassNameLabel = "班级名称：";
inline constexpr const char* kParticipationLabel = "参评人数：";
inline constexpr const char* kSubjectNameLabel = "科目名称：";
inline constexpr const char* kTeacherLabel = "任课教师：";
inline constexpr const char* kFullMarksLabel = "总    分：";
inline constexpr const char* kAddButton = "增加";
inline constexpr const char* kModifyButton = "修改";
inline constexpr const char* kSaveButton = "保存";
inline constexpr const char* kDeleteButton = "删除";
inline constexpr const char* kParticipationGroup = "参评人数定义";
inline constexpr const char* kShareOfExamineesRadio = "参考人数*       %";
inline constexpr const char* kCountPerClassRadio = "参评人数指定到班";
inline constexpr const char* kThresholdRadio =
    "参考人数>=      ，参评人数=      ；参考人数<      ，参评人数=参考人数*       %";
inline constexpr const char* kImportButton = "导入年级数据";
inline constexpr const char* kStudentReportButton = "导出学生成绩表";
inline constexpr const char* kClassReportButton = "导出班级评估表";
inline constexpr const char* kTeacherReportButton = "导出教师评估表";
inline constexpr const char* kAnalysisReportButton = "导出成绩分析表";
inline constexpr const char* kAboutButton = "关于(&A)";
inline constexpr const char* kCloseButton = "退出(&C)";
inline constexpr const char* kListHint = "双击修改";
inline constexpr const char* kNumberColumn = "序号";
inline constexpr const char* kCodeColumn = "编号";
inline constexpr const char* kSchoolNameColumn = "学校名称";
inline constexpr const char* kGradeNameColumn = "年级名称";
inline constexpr const char* kClassNameColumn = "班级名称";
inline constexpr const char* kParticipationColumn = "参评人数";
inline constexpr const char* kSubjectNameColumn = "科目名称";
inline constexpr const char* kTeacherColumn = "任课教师";
inline constexpr const char* kFullMarksColumn = "总分";
// An error of no known kind reached the window's guard.
inline constexpr const char* kUnexpectedError = "程序发生了意外错误";
// A fault of the program itself; `detail` is the exception's own (English) text.
std::string internalError(std::string_view detail);
inline constexpr const char* kOutOfMemory = "内存不足，无法完成这项操作";

// About dialog. The author and unit lines name the project's team; there is no telephone or
// e-mail contact, so those lines show a dash.
inline constexpr const char* kAboutCaption = "关于系统";
inline constexpr const char* kVersionLine = "版本：2.0";
inline constexpr const char* kAuthorPrefix = "作  者：";
inline constexpr const char* kTelephonePrefix = "手  机：";
inline constexpr const char* kUnitPrefix = "单  位：";
inline constexpr const char* kEmailPrefix = "E_mail：";
inline constexpr const char* kWebPrefix = "网  址：";
inline constexpr const char* kAboutAuthor = "睿衡达项目组";
inline constexpr const char* kAboutUnit = "睿衡达成绩评估系统项目组";
inline constexpr const char* kNoContact = "—";
// "Windows  的可用物理内存：" on Windows; the name of the system it runs on elsewhere.
std::string physicalMemoryLabel();
inline constexpr const char* kMemoryLoadLabel = "使用内存：";

// Conversions of typed or read text ('%s' is the text).
std::string notAnInteger(std::string_view text);      // "'%s' 不是一个有效的整形值"
std::string notAFloatingPoint(std::string_view text); // "'%s' is 不是一个有效的浮点值"
// The same for a score cell, with its place in the sheet: "'85分' is 不是一个有效的浮点值（第5行第4列）".
std::string notAFloatingPointAt(std::string_view text, int row, int column);

// Opening the catalogue database.
std::string catalogueMissing(std::string_view path);
std::string catalogueIsAccess(std::string_view path);
std::string catalogueNotSqlite(std::string_view path);
std::string catalogueLacksTable(std::string_view path, std::string_view table);
std::string catalogueLacksField(std::string_view path, std::string_view table, std::string_view field);
std::string catalogueUnreadable(std::string_view path, std::string_view reason);
// A database operation after opening failed; `reason` says why in the user's terms.
std::string catalogueOperationFailed(std::string_view reason);
// Another program holds the catalogue locked (at start-up and during an edit alike).
std::string catalogueInUse(std::string_view path);
// A stored value that is no whole number within the 32-bit range; `rowCode` is the row's code
// (XXBH, NJBH, BJBH, or the subject name for BKTable) and `value` the stored value as text.
std::string catalogueValueInvalid(std::string_view table, std::string_view field, std::string_view rowCode,
                                  std::string_view value);
inline constexpr const char* kDatabaseReadOnly = "数据库文件是只读的，无法写入";
inline constexpr const char* kDatabaseLocked = "数据库文件正被其他程序使用（已锁定），请关闭该程序后重试";
inline constexpr const char* kDatabaseFull = "磁盘空间不足，无法写入数据库文件";
inline constexpr const char* kDatabaseCorrupt = "数据库文件已损坏";
inline constexpr const char* kDatabaseIoError = "读写数据库文件时出错";
// The catalogue-init command.
std::string catalogueFileExists(std::string_view path);
std::string catalogueCreated(std::string_view path);
std::string demoCatalogueCreated(std::string_view path);

// Reading a score workbook; `path` names the file.
std::string workbookUnreadable(std::string_view path);
std::string workbookNotExcel97(std::string_view path);
std::string workbookEncrypted(std::string_view path);
std::string workbookOldFormat(std::string_view path);
std::string workbookCorrupt(std::string_view path, std::string_view detail);
std::string workbookWithoutWorksheet(std::string_view path);
// The import check: what the import leaves out or counts twice without a word, told after its
// success in one box of this caption (the window) or in lines after kWarningPrefix (the batch).
inline constexpr const char* kImportCheckCaption = "导入检查";
inline constexpr const char* kImportCheckIntroduction = "导入已完成，但发现以下情况，请核对：";
inline constexpr const char* kWarningPrefix = "警告：";
// An example of a finding: a sheet row, with its exam number when it has one ("第12行（010201012）").
std::string sheetRowExample(int row, std::string_view examNumber);
// A duplicated exam number and its rows ("010201001（第2、15行）").
std::string duplicateExample(std::string_view examNumber, std::string_view rows);
// A class by its codes and name ("010203 三班"), and with subjects ("010203 三班：生物、地理").
std::string classExample(std::string_view codes, std::string_view className);
std::string classSubjectsExample(std::string_view classExample, std::string_view subjects);
// A subject with a count of its cells ("语文 3 个").
std::string subjectCountExample(std::string_view subject, std::size_t count);
// The findings; `examples` are at most ten examples joined, `more` true when there are others.
std::string rowsBelowTheLastStudent(int blankRow, std::size_t count, std::string_view examples, bool more);
std::string examNumbersOfNoClass(std::string_view gradeCode, std::size_t count, std::string_view examples, bool more);
std::string repeatedExamNumbers(std::size_t count, std::string_view examples, bool more);
std::string classesWithoutStudents(std::size_t count, std::string_view examples, bool more);
std::string classesLackingWorkbookSubjects(std::size_t count, std::string_view examples, bool more);
std::string classesLackingCatalogueSubjects(std::size_t count, std::string_view examples, bool more);
// Absent scores, `examples` the subjects with their counts (subjectCountExample).
std::string absentScores(std::size_t count, std::string_view examples, bool more);
std::string gradeDecidedByTheFirstExamNumber(std::string_view firstCode, std::string_view usualCode,
                                             std::size_t usualCount);

// The evaluation settings ("评估设置"): the dialog's texts, the refusals of bad values (a warning
// naming the field) and a stored value that cannot be read.
inline constexpr const char* kSettingsCaption = "评估设置";
inline constexpr const char* kSettingsButton = "设置(&S)";
inline constexpr const char* kAbsenceLabel = "缺考";
inline constexpr const char* kAbsenceRefuse = "不能导入（空白成绩视为错误）";
inline constexpr const char* kAbsenceExclude = "不计入统计";
inline constexpr const char* kAbsenceZero = "按0分计";
// An export under the absence rule "不能导入" of a grade imported with absent scores.
inline constexpr const char* kAbsentScoresButRefused = "导入的成绩中有缺考成绩，而评估设置中的缺考处理是“不能导入（空白"
                                                       "成绩视为错误）”：请更改评估设置，或重新导入成绩工作簿";
inline constexpr const char* kPassLineField = "及格线（满分的%）";
inline constexpr const char* kExcellentLineField = "优秀线（满分的%）";
inline constexpr const char* kLowLineField = "低分线（满分的%）";
inline constexpr const char* kAverageWeightField = "平均分权重（%）";
inline constexpr const char* kPassWeightField = "及格率权重（%）";
inline constexpr const char* kExcellentWeightField = "优秀率权重（%）";
inline constexpr const char* kRankCutoffsField = "名次段（前 N 名）";
inline constexpr const char* kRankCutoffsInvalid =
    "名次段应为 1 到 1000000 之间的整数，用逗号分隔，最多 20 个，例如 10,20,50,100,200,500";
inline constexpr const char* kOkAction = "确定";
inline constexpr const char* kCancelAction = "取消";
inline constexpr const char* kRestoreDefaults = "恢复默认";
std::string percentOutOfRange(std::string_view field);
inline constexpr const char* kWeightsNotHundred = "平均分、及格率、优秀率三项权重之和必须等于 100";
inline constexpr const char* kExcellentBelowPass = "优秀线不能低于及格线";
std::string settingValueInvalid(std::string_view name, std::string_view value);
// Stored settings that each read but together break a rule (`problem`, one of the texts above).
std::string storedSettingsInvalid(std::string_view problem);

// An Excel binary workbook (.xlsb) and an OpenDocument spreadsheet (.ods): formats of their own.
std::string workbookIsXlsb(std::string_view path);
std::string workbookIsOds(std::string_view path);
// A sheet beyond what can be imported: `detail` says how (kSheetPartTooLarge, ...).
std::string workbookTooLarge(std::string_view path, std::string_view detail);
inline constexpr const char* kSheetPartTooLarge = "工作表解压后超过 1 GiB";
inline constexpr const char* kSheetTooManyRows = "工作表超过 1048576 行";
inline constexpr const char* kSheetTooManyColumns = "工作表超过 16384 列";
// The details of workbookCorrupt.
inline constexpr const char* kWorkbookContainerBroken = "复合文档结构已损坏";
inline constexpr const char* kWorkbookTruncated = "数据在工作簿结束之前中断";
inline constexpr const char* kWorkbookRecordBeyondEnd = "记录长度超出了数据末尾";
inline constexpr const char* kWorkbookRecordTooShort = "记录的长度不足";
inline constexpr const char* kWorkbookNoBeginning = "缺少工作簿的开始记录";
inline constexpr const char* kWorkbookUnknownVersion = "无法识别的工作簿版本";
inline constexpr const char* kWorkbookSheetPosition = "工作表的位置错误";
inline constexpr const char* kWorkbookStringTableBroken = "共享字符串表已损坏";
inline constexpr const char* kWorkbookStringIndex = "单元格引用了不存在的共享字符串";
inline constexpr const char* kWorkbookStreamSize = "工作簿数据流的长度超出了文件的大小";
// Details of workbookCorrupt for .xlsx packages.
inline constexpr const char* kZipBroken = "压缩包结构已损坏";
inline constexpr const char* kZipChecksum = "压缩数据校验失败";
inline constexpr const char* kXlsxPartMissing = "缺少工作簿的组成部分";
inline constexpr const char* kXlsxXmlBroken = "XML 内容有误";
inline constexpr const char* kXlsxCellReference = "单元格位置有误";

// Writing a report workbook. The formats by name: an .xls is an Excel 97-2003 workbook, an .xlsx an
// Excel workbook.
inline constexpr const char* kXlsFormatName = "Excel 97-2003";
inline constexpr const char* kXlsxFormatName = "Excel";
// A sheet beyond the rows or the columns of a format's worksheet, with the format's name and limit.
// In a workbook of several sheets, `sheet` names the sheet; empty, the workbook's one sheet.
std::string workbookTooManyRows(std::string_view path, std::string_view format, int rows, std::string_view sheet = {});
std::string workbookTooManyColumns(std::string_view path, std::string_view format, int columns,
                                   std::string_view sheet = {});
// The same for an .xls (65536 rows, 256 columns).
// Added to the refusal of a sheet beyond the .xls's rows or columns.
inline constexpr const char* kSaveAsXlsxInstead = "，请改存为 Excel 工作簿（.xlsx）";
std::string workbookTooManyRows(std::string_view path);
std::string workbookTooManyColumns(std::string_view path);
std::string workbookTooManyRowsInSheet(std::string_view path, std::string_view sheet);
std::string workbookTooManyColumnsInSheet(std::string_view path, std::string_view sheet);
std::string workbookSaveFailed(std::string_view path, std::string_view reason);
inline constexpr const char* kDiskFull = "磁盘空间不足";
inline constexpr const char* kNoWritePermission = "没有写入权限";
inline constexpr const char* kNoReadPermission = "没有读取该文件的权限";
inline constexpr const char* kFolderMissing = "文件夹不存在";
inline constexpr const char* kFileInUse = "文件正被其他程序使用（例如在 Excel 中打开着），请关闭后重试";
inline constexpr const char* kTargetIsFolder = "已有同名的文件夹";
inline constexpr const char* kWriteError = "写入文件时出错";
inline constexpr const char* kFileReadOnly = "该文件是只读文件，请取消它的只读属性或换一个文件名";
// The reason for a file that could not be written or created, by what went wrong.
const char* fileErrorReason(common::platform::FileError error);
inline constexpr const char* kFormatLimitExceeded = "内容超出了 Excel 97-2003 工作簿格式的限制";
inline constexpr const char* kXlsxFormatLimitExceeded = "内容超出了 Excel 工作簿格式的限制";
// An .xlsx is written by a library that opens its file with the C library's narrow functions: on
// Windows they take a path in the system's code page, which may have no spelling for a folder's name.
inline constexpr const char* kFolderNameUnsupported =
    "文件夹的名称中有当前系统代码页无法表示的字符，请换一个文件夹或改为 .xls 格式";
// A text longer than a cell can hold (32767 characters in .xls and .xlsx alike); row and column are
// the sheet's. In a workbook of several sheets, `sheet` names the sheet; empty, the workbook's one
// sheet.
std::string cellTextTooLong(std::string_view path, int row, int column, std::size_t characters,
                            std::string_view sheet = {});
// A report whose target is the score workbook of the current import.
std::string reportIsScoreWorkbook(std::string_view path);
// A report name that names no file (empty, or a folder followed by a separator).
std::string reportNameWithoutFile(std::string_view path);

// Score import.
// Every kind of score file first, then each kind.
inline constexpr const char* kOpenScoresFilter =
    "成绩工作簿(*.xls *.xlsx *.xlsm *.csv)|*.xls;*.xlsx;*.xlsm;*.csv|Excel 97-2003 工作簿(*.xls)|*.xls|"
    "Excel 工作簿(*.xlsx *.xlsm)|*.xlsx;*.xlsm|CSV 文件(*.csv)|*.csv";
inline constexpr const char* kNoSubjects = "对不起，科目数量为0，不能导入！";
inline constexpr const char* kNoStudents = "对不起，成绩记录数为0，不能导入！";
std::string badScore(int row, int column); // "对不起，第R行第C列数据错误，不能导入！"
inline constexpr const char* kImportSucceeded = "年级成绩数据导入成功！";

// Report exports.
// The footer of every printed report page, in the spreadsheet's codes: centred, "第 1 页，共 3 页".
inline constexpr const char* kReportFooter = "&C第 &P 页，共 &N 页";
inline constexpr const char* kSaveReportFilter = "Microsoft Excel 报表工作簿(*.xls)|*.xls|Excel 工作簿(*.xlsx)|*.xlsx";
inline constexpr const char* kImportFirst = "对不起，请先导入年级成绩数据！";
inline constexpr const char* kEnterParticipation = "对不起，请先输入参评人数定义参数！";
inline constexpr const char* kSelectClassFirst = "对不起，请先在班级列表中选择相应的班级！";
inline constexpr const char* kStudentReportName = "学生成绩表";
inline constexpr const char* kClassReportName = "班级评估表";
inline constexpr const char* kTeacherReportName = "教师评估表";
inline constexpr const char* kStudentReportSaved = "学生成绩表导出成功！";
inline constexpr const char* kClassReportSaved = "班级评估表导出成功！";
inline constexpr const char* kTeacherReportSaved = "教师评估表导出成功！";
inline constexpr const char* kAnalysisReportName = "成绩分析表";
inline constexpr const char* kAnalysisReportSaved = "成绩分析表导出成功！";
// The analysis workbook's sheets, its block of totals and the note under a block whose classes
// differ in full marks (the full marks ascending, then the largest, which divides the bands).
inline constexpr const char* kAnalysisRatesSheet = "一分四率";
inline constexpr const char* kAnalysisBandsSheet = "分数段";
inline constexpr const char* kAnalysisRanksSheet = "名次段";
inline constexpr const char* kTotalBlockName = "总分";
inline constexpr const char* kGradeRow = "年级";
std::string bandsOfLargestFullMarks(std::string_view fullMarks, std::string_view largest);
inline constexpr const char* kAveragesChartTitle = "各班各科平均分";
inline constexpr const char* kBandsChartTitle = "年级总分分数段人数";

// The batch command score-report (Chinese and English, as it is used from scripts too).
inline constexpr const char* kBatchUsage =
    "用法 / usage: score-report --scores WORKBOOK [--db FILE]\n"
    "                    [--percent P | --catalogue-count | --rule T1,C,T2,Q]\n"
    "                    [--class-report FILE] [--teacher-report FILE] [--student-report SSGGCC=FILE]...\n"
    "                    [--analysis-report FILE]\n"
    "score-report --help 显示全部说明 / explains every option\n";
// The usage followed by an explanation of every option.
std::string batchHelp();
std::string batchMissingValue(std::string_view option);
// The evaluation settings' options: a percentage that is no whole number from 0 to 100, weights
// that are not three such numbers adding up to 100, and settings that break a rule together.
std::string batchBadPercent(std::string_view option, std::string_view value);
std::string batchBadWeights(std::string_view option, std::string_view value);
std::string batchBadAbsence(std::string_view option, std::string_view value);
std::string batchBadRankCutoffs(std::string_view option, std::string_view value);
std::string batchSettingsConflict(std::string_view problem);
// Two participation modes given; `option` is the second.
std::string batchOneParticipationMode(std::string_view option);
inline constexpr const char* kBatchRuleFormat = "--rule 需要四个用逗号分开的数 T1,C,T2,Q / --rule takes T1,C,T2,Q";
// A report for one class given without its six characters of codes.
std::string batchClassReportFormat(std::string_view option);
std::string batchUnknownArgument(std::string_view argument);
inline constexpr const char* kBatchScoresRequired = "缺少 --scores WORKBOOK / --scores WORKBOOK is required";
// The catalogue snapshot has no class with these codes ("SSGGCC").
std::string batchClassNotFound(std::string_view codes);

} // namespace messages
