// The property table: the PPD keywords and values that the option logic
// names by number (5000 to 5146) instead of by text. A soup resolves a number
// to the slot of its text with CBaseSoup::GetPropertySlot.
#ifndef BIDI_STORE_PROPERTY_TABLE_H
#define BIDI_STORE_PROPERTY_TABLE_H

#include <cstdint>
#include <span>
#include <string_view>

/// Every row as X(number, text, name), in number order. Expanded once into
/// the property-number constants below and once into the table itself, so a
/// name and its number are written in one place only.
#define BIDI_PROPERTY_ROWS(X) \
  X(5000, "*VX_TRUE_TYPE_SETTING", VX_PROP_TRUE_TYPE_SETTING) \
  X(5001, "*VX_TRUE_TYPE_DOWNLOAD", VX_PROP_TRUE_TYPE_DOWNLOAD) \
  X(5002, "*VXBookMargin", VX_PROP_BOOKLET_MARGIN) \
  X(5003, "*VXBookMarginFloatPoints", VX_PROP_BOOKLET_MARGIN_FLOAT) \
  X(5004, "*VXScale", VX_LOCAL_PROP_SCALE) \
  X(5005, "*VXSpineUnit", VX_LOCAL_PROP_SPINE_UNIT) \
  X(5006, "*VXBookSpine", VX_LOCAL_PROP_SPINE) \
  X(5007, "*VX_WATERMARK", VX_PROP_WATERMARK) \
  X(5008, "*VX_WatermarkStr", VX_PROP_WATERMARKSTR) \
  X(5009, "*VXMixedMedia", VX_PROP_VXMIXEDMEDIA) \
  X(5010, "*%OutputFormat", VX_PROP_PSOUTPUTFORMAT) \
  X(5011, "*KORSpecialOption", VX_PROP_SPECIALOPTION) \
  X(5012, "*%PSErrorHandler", VX_PROP_PSERRORHANDLER) \
  X(5013, "*%OutputPSLevel", VX_PROP_PSLANGLEVEL) \
  X(5014, "*%TTDownloadFormat", VX_PROP_PSSENDTTAS) \
  X(5015, "*!dmTTOption", VX_PROP_PSTTFONTSETTING) \
  X(5016, "*TwoWayComm", VX_PROP_TWOWAYCOMM) \
  X(5017, "*UpdateZenda", VX_PROP_UPDATEZENDA) \
  X(5018, "*EnableEmail", VX_PROP_ENABLEEMAIL) \
  X(5019, "*KOREmailAddress", VX_PROP_EMAILADDR) \
  X(5020, "*KORIPAddress", VX_PROP_IDADDR) \
  X(5021, "*CustomPrintSize", VX_PROP_UICUSTOMPRINTSIZE) \
  X(5022, "*~VXSimulation", VX_PROP_BIDI_VXSimulation) \
  X(5023, "*~VXRGBOverride", VX_PROP_BIDI_VXRGBOverride) \
  X(5024, "*~VXColorRendDict", VX_PROP_BIDI_VXColorRendDict) \
  X(5025, "*~VXOutProfile", VX_PROP_BIDI_VXOutProfile) \
  X(5026, "Yes", VX_PROP_YES) \
  X(5027, "*BIDI_EmailReady", VX_PROP_BIDI_EMAILREADY) \
  X(5028, "LDAP_server", VX_PROP_LDAP_SERVER) \
  X(5029, "LDAP_port", VX_PROP_LDAP_PORT) \
  X(5030, "LDAP_enable", VX_PROP_LDAP_ENABLE) \
  X(5031, "EPS", VX_PROP_EPS) \
  X(5032, "DMTT_BITMAP", VX_PROP_DMTT_BITMAP) \
  X(5033, "DMTT_DOWNLOAD", VX_PROP_DMTT_DOWNLOAD) \
  X(5034, "DMTT_DOWNLOAD_OUTLINE", VX_PROP_DMTT_DOWNLOAD_OUTLINE) \
  X(5035, "DMTT_SUBDEV", VX_PROP_DMTT_SUBDEV) \
  X(5036, "None", VX_PROP_NONE) \
  X(5037, "Member", VX_PROP_MEMBERFLAG) \
  X(5038, "Resume", VX_PROP_RESUMEFLAG) \
  X(5039, "TimeToPrint", VX_PROP_TIMETOPRINT) \
  X(5040, "Encrypt", VX_PROP_ENCRYPTFLAG) \
  X(5041, "Off", VX_PROP_OFF) \
  X(5042, "TwoUp", VX_RIP_SADDLELEFT) \
  X(5043, "TwoUpRight", VX_RIP_SADDLERIGHT) \
  X(5044, "TwoUpTop", VX_RIP_SADDLETOP) \
  X(5045, "NestSaddleL", VX_RIP_NESTEDLEFT) \
  X(5046, "NestSaddleT", VX_RIP_NESTEDTOP) \
  X(5047, "NestSaddleR", VX_RIP_NESTEDRIGHT) \
  X(5048, "Perfect", VX_RIP_PERFECTLEFT) \
  X(5049, "PerfectRight", VX_RIP_PERFECTRIGHT) \
  X(5050, "PerfectTop", VX_RIP_PERFECTTOP) \
  X(5051, "WrapCoverBookL", VX_RIP_WRAPCOVERLEFT) \
  X(5052, "WrapCoverBookR", VX_RIP_WRAPCOVERRIGHT) \
  X(5053, "WrapCoverBookT", VX_RIP_WRAPCOVERTOP) \
  X(5054, "Speed", VX_RIP_SPEED) \
  X(5055, "Double", VX_RIP_DOUBLE) \
  X(5056, "True", VX_PROP_TRUE) \
  X(5057, "False", VX_PROP_FALSE) \
  X(5058, "No Units", VX_PROP_NOUNITS) \
  X(5059, "MM", VX_PROP_MMS) \
  X(5060, "Inches", VX_PROP_INCHES) \
  X(5061, "Points", VX_PROP_POINTS) \
  X(5062, "DeciPoints", VX_PROP_DECIPOINTS) \
  X(5063, "CentiPoints", VX_PROP_CENTIPOINTS) \
  X(5064, "No", VX_PROP_NO) \
  X(5065, "SecPrint", VX_PROP_SECPRINTFLAG) \
  X(5066, "*VX_NUMCOPIES", VX_NUMCOPIES) \
  X(5067, "*!dmOrientation", VX_PROP_DMORIENTATION) \
  X(5068, "Portrait", VX_PROP_PORT) \
  X(5069, "Landscape", VX_PROP_LAND) \
  X(5070, "*LandscapeOrientation", VX_PROP_LANDSCAPEORIENTATION) \
  X(5071, "Plus90", VX_PROP_PLUS90) \
  X(5072, "Minus90", VX_PROP_MINUS90) \
  X(5073, "*KORPropPage", VX_PROP_KORPROPPAGE) \
  X(5074, "VXPPPostscript", VX_PROP_VXPPPOSTSCRIPT) \
  X(5075, "VXPPInstallableOptions", VX_PROP_VXPPINSTALLABLEOPTIONS) \
  X(5076, "VXPPZendaPrint", VX_PROP_VXPPZENDAPRINT) \
  X(5077, "NoMin", VX_PROP_NOMIN) \
  X(5078, "*KORFlags", VX_PROP_KORFLAGS) \
  X(5079, "*DAVFlags", VX_PROP_PPXFLAGS) \
  X(5080, "NoSetupTxt", VX_PROP_NOSETUPTXT) \
  X(5081, "*LDAP_server", VX_PROP_LDAPSERVER) \
  X(5082, "*LDAP_port", VX_PROP_LDAPPORT) \
  X(5083, "*LDAP_enable", VX_PROP_LDAPENABLE) \
  X(5084, "*VXUserAuthPwd", VX_PROP_VXUSERAUTHPWD) \
  X(5085, "*VXUserAuthName", VX_PROP_VXUSERAUTHNAME) \
  X(5086, "*JPUserAuthWindows", VX_PROP_JPUSERAUTHWINDOWS) \
  X(5087, "*JPUserAuthGuest", VX_PROP_JPUSERAUTHGUEST) \
  X(5088, "*KORAuthenticateWithLDAP", VX_PROP_SPECIAL_OPN_LDAP) \
  X(5089, "*VXUserAuthTag", VX_PROP_VXUserAuthTag) \
  X(5090, "*VXFor", VX_PROP_LDAPNAME) \
  X(5091, "*JPUserAuthSave", VX_PROP_JPUSERAUTHSAVE) \
  X(5092, "*LDAPSaveUName", VX_PROP_LDAPSAVEUNAME) \
  X(5093, "*VXOrientation", VX_PROP_VXORIENTATION) \
  X(5094, "VXPPDocSettings", VX_PROP_VXPPDOCSETTINGS) \
  X(5095, "*PageSize", VX_PROP_PAGESIZE) \
  X(5096, "*VXPrintSize", VX_PROP_VXPRINTSIZE) \
  X(5097, "SameAsPageSize", VX_PROP_SAMEASPAGESIZE) \
  X(5098, "YES", VX_PROP_LDAPYES) \
  X(5099, "NO", VX_PROP_LDAPNO) \
  X(5100, "*UseSpecialAlgorithm", VX_PROP_USESPECIALALGORITHM) \
  X(5101, "2", VX_PROP_TWO) \
  X(5102, "*VXUserName", VX_PROP_VXCOPIERAUTHNAME) \
  X(5103, "*VXUserAccessCode", VX_PROP_VXCOPIERAUTHPASSWD) \
  X(5104, "*CopierUserAuth", VX_PROP_COPIERUSERAUTH) \
  X(5105, "*KORDomainTag", VX_PROP_KORDOMAINTAG) \
  X(5106, "*VXJobMonitor", VX_PROP_VXJOBMONITOR) \
  X(5107, "*UpdatedProps", VX_PROP_UPDATEDPROPS) \
  X(5108, "*email", VX_PROP_VXPSREMAILADDR) \
  X(5109, "*VXUseDefaultSettings", VX_PROP_VXUSEDEFAULTSETTINGS) \
  X(5110, "*VXMMInUse", VX_PROP_VXMMINUSE) \
  X(5111, "VXPPAbout", VX_PROP_VXPPABOUT) \
  X(5112, "*VXVersion", VX_PROP_VERSION) \
  X(5113, "*VXDRVServerName", VX_PROP_VXDRVSERVERNAME) \
  X(5114, "*VXDRVServerVersion", VX_PROP_VXDRVSERVERVERSION) \
  X(5115, "*productfamily", VX_PROP_PRODUCTFAMILY) \
  X(5116, "*operatingsystem", VX_PROP_OPERATINGSYSTEM) \
  X(5117, "*pclsupport", VX_PROP_PCLSUPPORT) \
  X(5118, "*postscriptsupport", VX_PROP_POSTSCRIPTSUPPORT) \
  X(5119, "*TintGuard", VX_PROP_TINTGUARD) \
  X(5120, "*VXDRVDiskSpace", VX_PROP_VXDRVDISKSPACE) \
  X(5121, "*VXDRVMemory", VX_PROP_VXDRVMEMORY) \
  X(5122, "*VXServerInfo", VX_PROP_VXSERVERINFO) \
  X(5123, "*VXAboutURL", VX_PROP_VXABOUTURL) \
  X(5124, "*%Mirroring", VX_PROP_MIRRORING) \
  X(5125, "*%Negative", VX_PROP_NEGATIVE) \
  X(5126, "NotAvailable", VX_PROP_NOTAVAILABLE) \
  X(5127, "*VX_WATERMARK_FIRSTPAGEONLY", VX_PROP_WATERMARK_FIRSTPAGEONLY) \
  X(5128, "Dynamic", VX_PROP_DYNAMICFLAG) \
  X(5129, "*%CustomPageSize", VX_PROP_PSCUSTOMPAGESIZE) \
  X(5130, "**CustomPageSize", VX_PROP_KORCUSTOMPAGESIZE) \
  X(5131, "CustomPageSize", VX_PROP_CUSTOMPAGESIZE) \
  X(5132, "*num copies", VX_PROP_JPNUMCOPIES) \
  X(5133, "*VXUserRotate180", VX_PROP_VXUSERROTATE180) \
  X(5134, "UTF8", VX_PROP_UTF8) \
  X(5135, "*VXBillingCode", VX_PROP_BILLING_CODE) \
  X(5136, "*VXClientJobID", VX_PROP_CLIENT_JOBID) \
  X(5137, "*VXShowJobMonitor", VX_PROP_SHOW_VXJOBMONITOR) \
  X(5138, "*VXUTF8_Version", VX_PROP_UTF8_VERSION) \
  X(5139, "3", VX_PROP_VERSION_THREE) \
  X(5140, "1", VX_PROP_VERSION_ONE) \
  X(5141, "*VXDrvOrientation", VX_PROP_DRV_ORIENTATION) \
  X(5142, "*VXDrvMirror", VX_PROP_DRV_MIRROR) \
  X(5143, "*VXDrvNegative", VX_PROP_DRV_NEGATIVE) \
  X(5144, "*VXRemoveInstOptionsPopup", VX_PROP_REMOVE_INST_OPTIONS_POPUP) \
  X(5145, "*VXShowDocumentSizeUI", VX_PROP_REMOVE_DRVDOCSETTINGS_TAB) \
  X(5146, "*VXDefaultBiDiStateOff", VX_PROP_DEFAULT_BIDI_STATE_OFF)

#define BIDI_PROPERTY_CONSTANT(number, text, name) inline constexpr int32_t name = number;
BIDI_PROPERTY_ROWS(BIDI_PROPERTY_CONSTANT)
#undef BIDI_PROPERTY_CONSTANT

/// Number of the first row.
inline constexpr int32_t kFirstPropertyNumber = 5000;
/// Number of rows; the last property is kFirstPropertyNumber + kPropertyCount - 1.
inline constexpr int32_t kPropertyCount = 147;

/// One row of the table. Rows whose text starts with "*" stand for keys; the
/// others for option names, attribute names or values.
struct PropertyRow {
  int32_t number;          ///< kFirstPropertyNumber + row index
  const char16_t* text;    ///< the text as written in a PPD, e.g. u"*PageSize"
  const char16_t* name;    ///< the symbolic name, e.g. u"VX_PROP_PAGESIZE"
};

/// The row of property \p number, or null when the number has no row.
/// Rows are constant and live for the whole process; safe on any thread.
const PropertyRow* GetPropertyRow(int32_t number);

/// The row indices (number - kFirstPropertyNumber) of the properties whose
/// text is \p text unit for unit; usually none. Safe on any thread.
std::span<const uint8_t> PropertiesOfText(std::u16string_view text);

#endif  // BIDI_STORE_PROPERTY_TABLE_H
