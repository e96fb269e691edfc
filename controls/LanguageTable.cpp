/*
 * Gives the windows their interface texts from a numbered language file, which is held in one
 * process-wide State. loadLanguageFile fills State with up to kLines lines. LoadLanguageTable
 * reads the file only on its first call, and forgetLanguageTable resets that. apply walks the
 * fixed kRows table for one window name and finds each row's controls by objectName through
 * controlName. It hands each control the row's line through setText, which picks the setter by the
 * object's type. The per-window routines load first, then apply the base rows, then any variant
 * rows, so variant rows can add or override texts.
 */
#include "controls/LanguageTable.h"
#include "controls/chameleonButton.h"
#include "platform/paths/ProgramFolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QWidget>
#include <array>

namespace language {
namespace {

// Which line sets which text, window by window. "Name:n" rows apply to one
// variant of a window only (the basket's mode, the favourites list).
const Row kRows[] = {
    {"Form1", "mnuFile", -1, Text::Caption, 0},
    {"Form1", "CmdRight", 5, Text::Caption, 0},
    {"Form1", "optFile", 0, Text::Caption, 1},
    {"Form1", "Tbmenu", 0, Text::ToolTip, 1},
    {"Form1", "optFile", 2, Text::Caption, 2},
    {"Form1", "Tbmenu", 1, Text::ToolTip, 2},
    {"Form1", "CmdRightmdi", 0, Text::Caption, 2},
    {"Form1", "optFile", 4, Text::Caption, 3},
    {"Form1", "Tbmenu", 14, Text::ToolTip, 3},
    {"Form1", "CmdRight", 3, Text::Caption, 3},
    {"Form1", "optFile", 5, Text::Caption, 4},
    {"Form1", "CmdRightmdi", 2, Text::Caption, 4},
    {"Form1", "optFile", 6, Text::Caption, 5},
    {"Form1", "CmdRightmdi", 3, Text::Caption, 5},
    {"Form1", "optFile", 8, Text::Caption, 6},
    {"Form1", "CmdRight", 15, Text::Caption, 6},
    {"Form1", "optFile", 10, Text::Caption, 7},
    {"Form1", "optScreen", 0, Text::Caption, 8},
    {"Form1", "optScreen", 1, Text::Caption, 9},
    {"Form1", "optFile", 12, Text::Caption, 10},
    {"Form1", "Dip", 0, Text::Caption, 11},
    {"Form1", "Dip", 1, Text::Caption, 12},
    {"Form1", "optFile", 14, Text::Caption, 13},
    {"Form1", "mnuEdit", -1, Text::Caption, 15},
    {"Form1", "CmdRight", 7, Text::Caption, 15},
    {"Form1", "optEdit", 0, Text::Caption, 16},
    {"Form1", "optEdit", 1, Text::Caption, 17},
    {"Form1", "optEdit", 3, Text::Caption, 18},
    {"Form1", "optEdit", 4, Text::Caption, 19},
    {"Form1", "CmdRightEdit", 4, Text::Caption, 19},
    {"Form1", "optEdit", 5, Text::Caption, 20},
    {"Form1", "CmdRightEdit", 5, Text::Caption, 20},
    {"Form1", "optEdit", 6, Text::Caption, 21},
    {"Form1", "Delete_Box", -1, Text::Caption, 21},
    {"Form1", "CmdRightEdit", 2, Text::Caption, 21},
    {"Form1", "optBasket", 1, Text::Caption, 21},
    {"Form1", "optEdit", 8, Text::Caption, 22},
    {"Form1", "CmdRightEdit", 0, Text::Caption, 22},
    {"Form1", "optEdit", 9, Text::Caption, 23},
    {"Form1", "CmdRightEdit", 1, Text::Caption, 23},
    {"Form1", "optEdit", 11, Text::Caption, 24},
    {"Form1", "CmdRightEdit", 7, Text::Caption, 24},
    {"Form1", "optEdit", 13, Text::Caption, 25},
    {"Form1", "optEdit", 15, Text::Caption, 26},
    {"Form1", "Toolbar_Filter", 6, Text::ToolTip, 26},
    {"Form1", "mnuView", -1, Text::Caption, 28},
    {"Form1", "CmdRight", 6, Text::Caption, 28},
    {"Form1", "optView", 0, Text::Caption, 29},
    {"Form1", "CmdRightView", 2, Text::Caption, 29},
    {"Form1", "Tbmenu", 2, Text::ToolTip, 29},
    {"Form1", "optView", 1, Text::Caption, 30},
    {"Form1", "CmdRightView", 1, Text::Caption, 30},
    {"Form1", "Tbmenu", 3, Text::ToolTip, 30},
    {"Form1", "optView", 2, Text::Caption, 31},
    {"Form1", "CmdRightView", 3, Text::Caption, 31},
    {"Form1", "Tbmenu", 4, Text::ToolTip, 31},
    {"Form1", "optView", 3, Text::Caption, 32},
    {"Form1", "CmdRightView", 4, Text::Caption, 32},
    {"Form1", "Tbmenu", 15, Text::ToolTip, 32},
    {"Form1", "optView", 5, Text::Caption, 33},
    {"Form1", "Tbmenu", 5, Text::ToolTip, 33},
    {"Form1", "CmdRight", 0, Text::Caption, 33},
    {"Form1", "Tbmenu", 6, Text::ToolTip, 34},
    {"Form1", "optView", 6, Text::Caption, 34},
    {"Form1", "CmdRight", 1, Text::Caption, 34},
    {"Form1", "optView", 8, Text::Caption, 35},
    {"Form1", "Tbmenu", 10, Text::Caption, 35},
    {"Form1", "optView", 9, Text::Caption, 36},
    {"Form1", "Tbmenu", 11, Text::Caption, 36},
    {"Form1", "optView", 11, Text::Caption, 37},
    {"Form1", "CmdRight", 10, Text::Caption, 37},
    {"Form1", "optView", 12, Text::Caption, 38},
    {"Form1", "CmdRightView", 6, Text::Caption, 38},
    {"Form1", "optView", 13, Text::Caption, 39},
    {"Form1", "CmdRightView", 7, Text::Caption, 39},
    {"Form1", "optView", 16, Text::Caption, 40},
    {"Form1", "mnuImage", -1, Text::Caption, 42},
    {"Form1", "optColor", 0, Text::Caption, 43},
    {"Form1", "optColor", 2, Text::Caption, 44},
    {"Form1", "Toolbar_Filter", 7, Text::ToolTip, 44},
    {"Form1", "optColor", 3, Text::Caption, 45},
    {"Form1", "optColor", 5, Text::Caption, 46},
    {"Form1", "Toolbar_Filter", 2, Text::ToolTip, 46},
    {"Form1", "optColor", 6, Text::Caption, 47},
    {"Form1", "Toolbar_Filter", 1, Text::ToolTip, 47},
    {"Form1", "optColor", 8, Text::Caption, 48},
    {"Form1", "optColorsub", 0, Text::Caption, 49},
    {"Form1", "optColorsub", 1, Text::Caption, 50},
    {"Form1", "optColorsub", 2, Text::Caption, 51},
    {"Form1", "optColorsub", 4, Text::Caption, 52},
    {"Form1", "optColorsub", 5, Text::Caption, 53},
    {"Form1", "optColorsub", 6, Text::Caption, 54},
    {"Form1", "optColorsub", 7, Text::Caption, 55},
    {"Form1", "optImage", 0, Text::Caption, 56},
    {"Form1", "Cmdrotate", 0, Text::Caption, 57},
    {"Form1", "Cmdrotate", 1, Text::Caption, 58},
    {"Form1", "Cmdrotate", 2, Text::Caption, 59},
    {"Form1", "Cmdrotate", 3, Text::Caption, 60},
    {"Form1", "optImage", 1, Text::Caption, 61},
    {"Form1", "optImage", 2, Text::Caption, 62},
    {"Form1", "optImage", 3, Text::Caption, 63},
    {"Form1", "optImage", 4, Text::Caption, 64},
    {"Form1", "optImage", 6, Text::Caption, 65},
    {"Form1", "mnuFilter", -1, Text::Caption, 67},
    {"Form1", "optFilter", 0, Text::Caption, 68},
    {"Form1", "Toolbar_Filter", 4, Text::ToolTip, 69},
    {"Form1", "optBlur", -1, Text::Caption, 69},
    {"Form1", "optFilter", 1, Text::Caption, 70},
    {"Form1", "optEdgeDetect", -1, Text::Caption, 71},
    {"Form1", "optFilter", 2, Text::Caption, 72},
    {"Form1", "optSpeia", -1, Text::Caption, 73},
    {"Form1", "optNegative", -1, Text::Caption, 74},
    {"Form1", "optSolarize", -1, Text::Caption, 75},
    {"Form1", "optFilter", 4, Text::Caption, 76},
    {"Form1", "optNoise", -1, Text::Caption, 77},
    {"Form1", "optRemoveNoise", -1, Text::Caption, 78},
    {"Form1", "optFilter", 5, Text::Caption, 79},
    {"Form1", "optEmboss", -1, Text::Caption, 80},
    {"Form1", "Toolbar_Filter", 5, Text::ToolTip, 80},
    {"Form1", "optEmbossColor", -1, Text::Caption, 81},
    {"Form1", "optCrosshatch", -1, Text::Caption, 82},
    {"Form1", "optPencilDrawing", -1, Text::Caption, 83},
    {"Form1", "optOilPaint", -1, Text::Caption, 84},
    {"Form1", "optPosterize", -1, Text::Caption, 85},
    {"Form1", "optPixel", -1, Text::Caption, 86},
    {"Form1", "optWinds", -1, Text::Caption, 87},
    {"Form1", "optRipple", -1, Text::Caption, 88},
    {"Form1", "optSharke", -1, Text::Caption, 89},
    {"Form1", "optMap", -1, Text::Caption, 90},
    {"Form1", "optFilter", 6, Text::Caption, 91},
    {"Form1", "optSwirl", -1, Text::Caption, 92},
    {"Form1", "optSpray", -1, Text::Caption, 93},
    {"Form1", "optFilter", 8, Text::Caption, 94},
    {"Form1", "optButtonStyle", -1, Text::Caption, 95},
    {"Form1", "mnuTools", -1, Text::Caption, 97},
    {"Form1", "optTools", 0, Text::Caption, 98},
    {"Form1", "Cmdslide", 0, Text::Caption, 98},
    {"Form1", "optTools", 1, Text::Caption, 99},
    {"Form1", "Cmdslide", 1, Text::Caption, 99},
    {"Form1", "optTools", 3, Text::Caption, 100},
    {"Form1", "Tbmenu", 13, Text::ToolTip, 100},
    {"Form1", "Tbmenu", 13, Text::Caption, 100},
    {"Form1", "optTools", 4, Text::Caption, 101},
    {"Form1", "optTools", 5, Text::Caption, 102},
    {"Form1", "optTools", 7, Text::Caption, 103},
    {"Form1", "optBottomMenu", 1, Text::Caption, 103},
    {"Form1", "optTools", 9, Text::Caption, 104},
    {"Form1", "CmdRight", 8, Text::Caption, 104},
    {"Form1", "CmdWall", 0, Text::Caption, 105},
    {"Form1", "CmdWall2", 0, Text::Caption, 105},
    {"Form1", "CmdWall", 1, Text::Caption, 106},
    {"Form1", "CmdWall2", 1, Text::Caption, 106},
    {"Form1", "CmdWall", 2, Text::Caption, 107},
    {"Form1", "CmdWall2", 2, Text::Caption, 107},
    {"Form1", "optTools", 10, Text::Caption, 108},
    {"Form1", "CmdLanguages", 0, Text::Caption, 109},
    {"Form1", "CmdLanguages", 1, Text::Caption, 110},
    {"Form1", "optTools", 11, Text::Caption, 111},
    {"Form1", "optTools", 13, Text::Caption, 112},
    {"Form1", "optBottomMenu", 2, Text::Caption, 112},
    {"Form1", "CmdFav", -1, Text::Caption, 114},
    {"Form1", "Tbmenu", 8, Text::Caption, 114},
    {"Form1", "OptFav", 0, Text::Caption, 115},
    {"Form1", "CmdRight", 12, Text::Caption, 115},
    {"Form1", "OptFav", 1, Text::Caption, 116},
    {"Form1", "OptHelp", -1, Text::Caption, 118},
    {"Form1", "CmdUsinghelp", -1, Text::Caption, 119},
    {"Form1", "Tbmenu", 9, Text::ToolTip, 119},
    {"Form1", "CmdOnlineUpdate", -1, Text::Caption, 120},
    {"Form1", "Tbmenu", 16, Text::ToolTip, 120},
    {"Form1", "Tbmenu", 17, Text::ToolTip, 121},
    {"Form1", "CmdEnterReg", -1, Text::Caption, 122},
    {"Form1", "CmdScenter", -1, Text::Caption, 123},
    {"Form1", "Toolbar_Slide", 0, Text::ToolTip, 126},
    {"Form1", "Toolbar_Slide", 1, Text::ToolTip, 127},
    {"Form1", "Toolbar_Slide", 2, Text::ToolTip, 128},
    {"Form1", "Toolbar_Slide", 3, Text::ToolTip, 129},
    {"Form1", "Toolbar_Slide", 4, Text::ToolTip, 130},
    {"Form1", "Toolbar_Slide", 5, Text::ToolTip, 131},
    {"Form1", "Toolbar_Slide", 6, Text::ToolTip, 132},
    {"Form1", "Toolbar_Slide", 7, Text::ToolTip, 133},
    {"Form1", "Toolbar_Slide", 13, Text::ToolTip, 134},
    {"Form1", "Toolbar_Slide", 10, Text::ToolTip, 135},
    {"Form1", "Toolbar_Slide", 11, Text::ToolTip, 136},
    {"Form1", "Toolbar_Slide", 12, Text::ToolTip, 137},
    {"Form1", "Toolbar_Slide", 14, Text::ToolTip, 138},
    {"Form1", "Tbmenu", 7, Text::Caption, 139},
    {"Form1", "Toolbar_Filter", 3, Text::ToolTip, 140},
    {"Form1", "Label2", -1, Text::Caption, 141},
    {"Form1", "Toolbar_Filter", 8, Text::ToolTip, 142},
    {"Form1", "BasketMenu", 0, Text::Caption, 144},
    {"Form1", "BasketMenu", 1, Text::Caption, 145},
    {"Form1", "CmdRight", 13, Text::Caption, 265},
    {"Form1", "optBasket", 0, Text::Caption, 265},
    {"Form1", "optBottomMenu", 0, Text::Caption, 266},
    {"Form1", "", -1, Text::Caption, 273},
    {"Acquire", "", -1, Text::Caption, 147},
    {"Acquire", "Label2", -1, Text::Caption, 148},
    {"Acquire", "Command2", -1, Text::Caption, 149},
    {"Acquire", "Command1", -1, Text::Caption, 150},
    {"Acquire", "Command3", -1, Text::Caption, 151},
    {"Acquire", "Cancel", -1, Text::Caption, 152},
    {"Acquire", "Help", -1, Text::Caption, 153},
    {"Favorties", "Addok", -1, Text::Caption, 151},
    {"Favorties", "AddCancel", -1, Text::Caption, 152},
    {"Favorties", "", -1, Text::Caption, 155},
    {"Favorties", "Label1", 0, Text::Caption, 156},
    {"Favorties", "Label2", -1, Text::Caption, 157},
    {"FavortiesModi", "chameleonButton1", -1, Text::Caption, 21},
    {"FavortiesModi", "C4", -1, Text::Caption, 152},
    {"FavortiesModi", "C3", -1, Text::Caption, 153},
    {"FavortiesModi", "Label1", -1, Text::Caption, 160},
    {"FavortiesModi:1", "", -1, Text::Caption, 159},
    {"Form4", "cmdOK", -1, Text::Caption, 151},
    {"Form4", "cmdCancel", -1, Text::Caption, 152},
    {"Form4", "Helpbutton", -1, Text::Caption, 153},
    {"Form4", "", -1, Text::Caption, 162},
    {"Form4", "Label3", -1, Text::Caption, 163},
    {"Form4", "Label2", -1, Text::Caption, 164},
    {"Form4", "lblWidth", -1, Text::Caption, 165},
    {"Form4", "lblHeight", -1, Text::Caption, 166},
    {"Form4", "Label1", 0, Text::Caption, 167},
    {"Form4", "Label1", 1, Text::Caption, 167},
    {"Form5rf", "Command1", -1, Text::Caption, 151},
    {"Form5rf", "C3", -1, Text::Caption, 152},
    {"Form5rf", "Command2", -1, Text::Caption, 153},
    {"Form5rf", "", -1, Text::Caption, 170},
    {"Form5rf", "Label1", -1, Text::Caption, 171},
    {"FrmBasket", "Label8", 0, Text::Caption, 165},
    {"FrmBasket", "Label8", 1, Text::Caption, 166},
    {"FrmBasket", "Label9", 0, Text::Caption, 173},
    {"FrmBasket", "Apply", 1, Text::Caption, 174},
    {"FrmBasket", "Apply", 0, Text::Caption, 174},
    {"FrmBasket", "Apply_all_Con", -1, Text::Caption, 174},
    {"FrmBasket", "Label9", 1, Text::Caption, 175},
    {"FrmBasket", "Cmd_Resize", -1, Text::Caption, 176},
    {"FrmBasket", "Cmd_apply", -1, Text::Caption, 177},
    {"FrmBasket", "Prevp", -1, Text::Caption, 178},
    {"FrmBasket", "Addok", -1, Text::Caption, 179},
    {"FrmBasket", "Cmd_Close", -1, Text::Caption, 180},
    {"FrmBasket", "AddCancel", -1, Text::Caption, 181},
    {"FrmBasket", "Label4", 1, Text::Caption, 182},
    {"FrmBasket", "Label10", 1, Text::Caption, 183},
    {"FrmBasket", "Label10", 2, Text::Caption, 184},
    {"FrmBasket", "Label6", -1, Text::Caption, 185},
    {"FrmBasket", "Cmd_Restore", -1, Text::Caption, 186},
    {"FrmBasket", "Label5", -1, Text::Caption, 187},
    {"FrmBasket", "Label4", 0, Text::Caption, 188},
    {"FrmBasket", "chameleonButton2", -1, Text::Caption, 188},
    {"FrmBasket", "Label3", 0, Text::Caption, 188},
    {"FrmBasket", "Label3", 4, Text::Caption, 189},
    {"FrmBasket", "Label3", 3, Text::Caption, 189},
    {"FrmBasket", "Label1", 15, Text::Caption, 190},
    {"FrmBasket", "Label1", 12, Text::Caption, 190},
    {"FrmBasket", "Label1", 14, Text::Caption, 191},
    {"FrmBasket", "Label1", 13, Text::Caption, 191},
    {"FrmBasket", "chameleonButton1", -1, Text::Caption, 192},
    {"FrmBasket", "Label3", 1, Text::Caption, 193},
    {"FrmBasket", "Label1", 0, Text::Caption, 194},
    {"FrmBasket", "Label1", 1, Text::Caption, 195},
    {"FrmBasket", "Label1", 2, Text::Caption, 196},
    {"FrmBasket", "Label1", 3, Text::Caption, 197},
    {"FrmBasket", "Label1", 7, Text::Caption, 198},
    {"FrmBasket", "Label1", 9, Text::Caption, 199},
    {"FrmBasket", "Label1", 10, Text::Caption, 200},
    {"FrmBasket", "Label1", 8, Text::Caption, 201},
    {"FrmBasket", "Label1", 5, Text::Caption, 202},
    {"FrmBasket", "Label1", 11, Text::Caption, 203},
    {"FrmBasket", "Label1", 6, Text::Caption, 204},
    {"FrmBasket", "Label1", 4, Text::Caption, 205},
    {"FrmBasket:1", "", -1, Text::Caption, 268},
    {"FrmBasket:1", "Label2", -1, Text::Caption, 269},
    {"FrmBasket:2", "", -1, Text::Caption, 270},
    {"FrmBasket:2", "Label2", -1, Text::Caption, 271},
    {"FrmBord", "Buttons", 2, Text::Caption, 153},
    {"FrmBord", "Buttons", 0, Text::Caption, 176},
    {"FrmBord", "Buttons", 1, Text::Caption, 181},
    {"FrmBord", "", -1, Text::Caption, 207},
    {"FrmBord", "CmdPreview", -1, Text::Caption, 208},
    {"FrmBord", "CmdRestore", -1, Text::Caption, 209},
    {"FrmBord", "Label3", -1, Text::Caption, 210},
    {"FrmBord", "Label1", -1, Text::Caption, 211},
    {"frmEffect", "Buttonsp", 1, Text::Caption, 176},
    {"frmEffect", "CmdOpen", -1, Text::Caption, 180},
    {"frmEffect", "Buttonsp", 0, Text::Caption, 181},
    {"frmEffect", "CmdSave", -1, Text::Caption, 181},
    {"frmEffect", "Buttonsp", 3, Text::Caption, 186},
    {"frmEffect", "Buttonsp", 2, Text::Caption, 210},
    {"frmEffect", "Label1", 3, Text::Caption, 215},
    {"frmEffect", "Label1", 4, Text::Caption, 216},
    {"FrmFind", "cmdOK", -1, Text::Caption, 151},
    {"FrmFind", "cmdCancel", -1, Text::Caption, 152},
    {"FrmFind", "Helpbutton", -1, Text::Caption, 153},
    {"FrmFind", "", -1, Text::Caption, 218},
    {"FrmFind", "Label1", -1, Text::Caption, 219},
    {"frmMailSender", "Label7", -1, Text::Caption, 181},
    {"frmMailSender", "", -1, Text::Caption, 221},
    {"frmMailSender", "Label6", -1, Text::Caption, 222},
    {"frmMailSender", "Label4", -1, Text::Caption, 223},
    {"frmMailSender", "Cmdchangefile", -1, Text::Caption, 224},
    {"frmMailSender", "Label3", -1, Text::Caption, 225},
    {"frmMailSender", "Label9", -1, Text::Caption, 226},
    {"frmMailSender", "Label5", -1, Text::Caption, 227},
    {"frmMailSender", "Label2", -1, Text::Caption, 228},
    {"frmMailSender", "Label8", -1, Text::Caption, 229},
    {"frmPanView", "", -1, Text::Caption, 231},
    {"frmPanView", "Label1", -1, Text::Caption, 232},
    {"frmRotate", "btnCancel", -1, Text::Caption, 152},
    {"frmRotate", "btnOK", -1, Text::Caption, 176},
    {"frmRotate", "", -1, Text::Caption, 234},
    {"frmRotate", "lblAngle", -1, Text::Caption, 235},
    {"frmRotate", "lblDeg", -1, Text::Caption, 236},
    {"frmRotate", "btnColor", -1, Text::Caption, 237},
    {"FrmSwitch", "Command2", -1, Text::Caption, 153},
    {"FrmSwitch", "Command1", -1, Text::Caption, 176},
    {"FrmSwitch", "Cmd_Explorer", -1, Text::Caption, 188},
    {"FrmSwitch", "Label1", 1, Text::Caption, 228},
    {"FrmSwitch", "", -1, Text::Caption, 239},
    {"FrmSwitch", "Label2", -1, Text::Caption, 240},
    {"FrmSwitch", "Label1", 0, Text::Caption, 241},
    {"frmTemp", "cmdExit", -1, Text::Caption, 152},
    {"frmTemp", "Help", -1, Text::Caption, 153},
    {"frmTemp", "", -1, Text::Caption, 243},
    {"frmTemp", "cmdPrint", -1, Text::Caption, 243},
    {"frmTemp", "lblFileName", -1, Text::Caption, 244},
    {"frmTemp", "Label1", -1, Text::Caption, 245},
    {"frmTemp", "lblAlign", -1, Text::Caption, 246},
    {"frmTemp", "lblPaperSize", -1, Text::Caption, 247},
    {"frmTemp", "lblPaperWidth", -1, Text::Caption, 248},
    {"frmTemp", "lblPaperHeight", -1, Text::Caption, 249},
    {"frmTemp", "Label2", 0, Text::Caption, 250},
    {"frmTemp", "lblBGColor", -1, Text::Caption, 251},
    {"frmTemp", "lblBorderColor", -1, Text::Caption, 252},
    {"frmTemp", "lblPrinter", -1, Text::Caption, 253},
    {"frmTemp", "Command1", -1, Text::Caption, 254},
    {"frmTemp", "Command2", -1, Text::Caption, 255},
    {"frmTemp", "Label2", 1, Text::Caption, 256},
    {"frmWebRelease", "Cancel", -1, Text::Caption, 152},
    {"frmWebRelease", "Help", -1, Text::Caption, 153},
    {"frmWebRelease", "Ok", -1, Text::Caption, 176},
    {"frmWebRelease", "", -1, Text::Caption, 258},
    {"frmWebRelease", "SelectAll", -1, Text::Caption, 259},
    {"frmWebRelease", "RemoveAll", -1, Text::Caption, 260},
    {"Movefile", "Command3", -1, Text::Caption, 152},
    {"Movefile", "Command2", -1, Text::Caption, 153},
    {"Movefile", "Command1", -1, Text::Caption, 176},
    {"Movefile", "Label1", -1, Text::Caption, 262},
    {"Movefile", "Label2", -1, Text::Caption, 263},
};

// The table shared by every call. Lines fill from index 0 with no gaps, so read is both the count
// of lines read and the first index not read. loaded marks that a load was attempted, whether or
// not the file opened.
struct State {
    std::array<QString, kLines> lines;
    int read = 0;
    bool loaded = false;
};

// A function-local static, so the one State is built on first use and every caller of this file
// sees the same table.
State &state()
{
    static State s;
    return s;
}

// Builds the objectName that the rows are matched against: index -1 gives the bare name
// ("Label1"), and index 3 gives "Label1_3", the name used for item 3 of a control array.
QString controlName(const Row &r)
{
    // The row names are plain ASCII literals in kRows, so Latin-1 decoding gives them unchanged.
    const QString base = QString::fromLatin1(r.control);
    return r.index < 0 ? base : base + u'_' + QString::number(r.index);
}

} // namespace

// Replaces the table with the lines of one file and returns how many were read. The old table is
// cleared and loaded is set before the open is tried. A missing or unreadable file therefore
// leaves an empty table that still counts as loaded, and LoadLanguageTable will not retry it until
// forgetLanguageTable runs.
int loadLanguageFile(const QString &path)
{
    State &s = state();
    s.lines.fill(QString());
    s.read = 0;
    s.loaded = true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The whole line without its end is the text: blanks stay.
    const QByteArray bytes = f.read(1 << 20);
    qsizetype pos = 0;
    // Splits on '\n' and stops after kLines (274) lines or at the end of the data. For example,
    // the bytes "a\r\nb" give "a" (end=1, '\r' chopped, pos=3), then "b" (no '\n', so end=4 and
    // pos=5), so read=2. A file ending in '\n' gives no extra empty line, because pos then equals
    // the size. An empty line in the middle still counts as read, so apply sets an empty text for
    // it.
    while (s.read < kLines && pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        const bool complete = end >= 0;
        if (!complete)
            end = bytes.size();
        QByteArray text = bytes.mid(pos, end - pos);
        // Accepts CRLF line ends; only the one '\r' right before the '\n' is removed.
        if (text.endsWith('\r'))
            text.chop(1);
        s.lines[s.read++] = QString::fromUtf8(text);
        // When the last line had no '\n', end was set to the size, so pos moves past the data and
        // the loop ends.
        pos = end + 1;
    }
    return s.read;
}

// Used so that the next LoadLanguageTable reads the file again: loaded=false reopens that path,
// and the cleared lines make lineRead false for every n until then.
void forgetLanguageTable()
{
    State &s = state();
    s.lines.fill(QString());
    s.read = 0;
    s.loaded = false;
}

// The argument is ignored. After any earlier load, including a failed or test load through
// loadLanguageFile, this returns the cached count without touching the disk.
int LoadLanguageTable(int16_t)
{
    if (state().loaded)
        return state().read;
    return loadLanguageFile(paths::assetPath(QStringLiteral("Lang/cn.leg")));
}

// An index outside 0..kLines-1 gives an empty string instead of reading out of bounds. A line that
// exists but was not read is also empty, so callers use lineRead to tell it apart from a line that
// is empty on purpose.
QString line(int n) { return n >= 0 && n < kLines ? state().lines[n] : QString(); }
bool lineRead(int n) { return n >= 0 && n < state().read; }

// Works in two passes. The first deletes whole bracketed markers: an ASCII or full-width open
// bracket, '&', one character that is neither '&' nor a space, and an ASCII or full-width close
// bracket. Each side is its own class, so a mixed pair such as "(&P）" is removed too. The second
// pass drops a lone '&' before a non-space character and keeps that character.
QString withoutAccessKey(const QString &text)
{
    // Static so the pattern is compiled once and reused across calls.
    static const QRegularExpression marker(QStringLiteral("[(\uFF08]&[^&\\s][)\uFF09]"));
    QString plain = text;
    plain.remove(marker);
    QString out;
    out.reserve(plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain[i] == u'&' && i + 1 < plain.size() && !plain[i + 1].isSpace())
            ++i; // "&x" shows x, "&&" shows "&"; "& " is itself
        // A trailing '&' has no next character, so it is kept as is.
        out += plain[i];
    }
    return out;
}

// Actions are tested first because a QAction is not a QWidget and would otherwise be dropped by
// the widget cast below. An object that is neither an action nor a widget is left unchanged.
void setText(QObject *target, Text which, const QString &text)
{
    if (auto *action = qobject_cast<QAction *>(target)) {
        if (which == Text::ToolTip)
            action->setToolTip(text);
        else if (!action->isSeparator()) // a separator shows no text
            action->setText(text);
        return;
    }
    auto *widget = qobject_cast<QWidget *>(target);
    if (!widget)
        return;
    // A tooltip goes onto any widget type; only captions depend on the widget's class.
    if (which == Text::ToolTip) {
        widget->setToolTip(text);
        return;
    }
    // The first matching type wins, in this order: menu title, label, button, group box,
    // chameleonButton. Buttons and menus keep the '&' so it still marks an access key. A widget of
    // any other type gets no caption.
    if (auto *menu = qobject_cast<QMenu *>(widget))
        menu->setTitle(text);
    else if (auto *label = qobject_cast<QLabel *>(widget)) {
        // Plain-text format, so a line that looks like markup is shown literally instead of being
        // read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(withoutAccessKey(text));
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else if (auto *box = qobject_cast<QGroupBox *>(widget))
        box->setTitle(text);
    else if (auto *owner = qobject_cast<chameleonButton *>(widget))
        owner->setCaption(text);
}

// Returns the number of texts set, with each matched object counted once. A null window sets
// nothing. Rows run in table order, so if two rows ever set the same text of one control, the
// later row wins. A row whose control is not found adds nothing, so the count can be lower than
// rowCount.
int apply(QWidget *window, QStringView rowsName)
{
    if (!window)
        return 0;
    int set = 0;
    for (const Row &r : kRows) {
        // Rows of other windows are skipped, and so are rows whose line is beyond what was read,
        // which leaves the design text in place.
        if (QLatin1StringView(r.window) != rowsName || !lineRead(r.line))
            continue;
        const QString text = line(r.line);
        if (!*r.control) {
            window->setWindowTitle(withoutAccessKey(text));
            ++set;
            continue;
        }
        // findChildren searches recursively and matches actions as well as widgets. Every object
        // with that objectName is set and counted, so duplicate names each get the text.
        for (QObject *target : window->findChildren<QObject *>(controlName(r))) {
            setText(target, r.text, text);
            ++set;
        }
    }
    return set;
}

// Counts the table rows for a window name, whatever the file holds. For example, "Favorties" gives
// 5 and "FrmBasket:1" gives 2.
int rowCount(QStringView rowsName)
{
    int n = 0;
    for (const Row &r : kRows)
        n += QLatin1StringView(r.window) == rowsName;
    return n;
}

// Loads the table on first use and then applies the base rows; the count from apply is not passed
// on.
void ApplyLanguageWindow(QWidget *window, QStringView name)
{
    LoadLanguageTable();
    apply(window, name);
}

void ApplyLanguageFavortiesModi(QWidget *window, int16_t kind)
{
    ApplyLanguageWindow(window, u"FavortiesModi");
    if (kind == 1)
        apply(window, u"FavortiesModi:1");
    else if (kind == 2 && window)
        window->setWindowTitle(QStringLiteral("导出设置"));
}

void ApplyLanguageFrmBasket(QWidget *window, const QString &mode)
{
    ApplyLanguageWindow(window, u"FrmBasket");
    if (mode == u"1" || mode == u"2")
        apply(window, QString(QStringLiteral("FrmBasket:") + mode));
}

} // namespace language
