/*
 * Keeps the program's settings in one JSON file and builds the paths for snapshots and recordings.
 * Init has to run first: it sets the folders that the file path and the file names are built from,
 * then loads the file or creates it with defaults. After that m_settings is the working copy, and
 * each setter changes it and rewrites the whole file. The media folders and the pause flag are
 * also held as members, which must change together with their JSON values.
 */
#include "Common/ConfigMgr.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include "Common/Constants.h"
#include "Common/DataPaths.h"
#include "Common/IotModel.h"
#include "Common/JsonFile.h"

namespace {

// Loading and saving both walk this list, so a new text setting must be added here or it will be
// lost at the next save.
const char* const kStringKeys[] = {"cur_language", "photo_path", "software_ver", "sys_language",
                                   "version_num", "video_path"};
const char* const kAutoPauseKey = "video_auto_pause";

// A missing key, a value of another type and a non-object all give an empty string, which Init
// treats as not set. The object test comes first because JsonCpp does not accept isMember on other
// kinds of value.
QString SettingString(const Json::Value& v, const char* key) {
    if (!v.isObject() || !v.isMember(key) || !v[key].isString()) return QString();
    return QString::fromStdString(v[key].asString());
}

std::string ToStd(const QString& s) { return s.toUtf8().toStdString(); }

// A device text used inside a file name must not leave the folder or break the name. Format characters
// (a right-to-left override among them) are invisible and would disguise the name: they are dropped.
QString SafeNamePart(const QString& source) {
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString text;
    text.reserve(source.size());
    // Walking whole code points keeps characters stored as surrogate pairs in one piece.
    for (const uint code : source.toUcs4()) {
        if (QChar::category(code) == QChar::Other_Format) continue;
        if (code < 0x20 || code == 0x7F || (code < 0x80 && unsafe.contains(QChar(code)))) {
            text += QLatin1Char('_');
        } else {
            text += QString::fromUcs4(&code, 1);
        }
    }
    // Done last, since dropping a format character can bring two dots together. "a..b" becomes
    // "a_b".
    text.replace(QStringLiteral(".."), QStringLiteral("_"));
    return text;
}

}  // namespace

QString ConfigMgr::SettingsFilePath() const { return m_setupPath + QStringLiteral("/settingData.json"); }

void ConfigMgr::Init() {
    const QString data = DataFolder();
    m_photoPath = data + QStringLiteral("/Picture");
    m_videoPath = data + QStringLiteral("/Video");
    m_setupPath = data + QStringLiteral("/setup");
    // These are the default folders; media folders read from the settings below are created when a
    // file name is first made in them.
    for (const QString& folder : {m_photoPath, m_videoPath, m_setupPath}) {
        if (!QDir(folder).exists()) QDir().mkpath(folder);
    }
    m_settings = Json::Value();

    if (QFile::exists(SettingsFilePath())) {
        LoadSettings(m_settings);
        // After a program update the stored version differs, and it is written back at once.
        if (SettingString(m_settings, "software_ver") != APP_VERSION) {
            m_settings["software_ver"] = ToStd(APP_VERSION);
            SaveSettings(m_settings);
        }
        const QString photo = SettingString(m_settings, "photo_path");
        if (!photo.isEmpty()) {
            m_photoPath = photo;
        } else {
            m_settings["photo_path"] = ToStd(m_photoPath);
        }
        const QString video = SettingString(m_settings, "video_path");
        if (!video.isEmpty()) {
            m_videoPath = video;
        } else {
            m_settings["video_path"] = ToStd(m_videoPath);
            SaveSettings(m_settings);
        }
        m_videoAutoPause = m_settings.isObject() && m_settings.isMember(kAutoPauseKey) &&
                           m_settings[kAutoPauseKey].isBool() && m_settings[kAutoPauseKey].asBool();
        return;
    }

    // First run: there is no settings file yet. An English system starts in English, any other in
    // Chinese.
    const QString language = QLocale::system().language() == QLocale::English ? LANGUAGE_EN_US : LANGUAGE_ZH_CN;
    Json::Value fresh(Json::objectValue);
    fresh["cur_language"] = ToStd(language);
    fresh["photo_path"] = ToStd(m_photoPath);
    fresh["software_ver"] = ToStd(APP_VERSION);
    fresh["sys_language"] = ToStd(language);
    fresh["version_num"] = "";
    fresh[kAutoPauseKey] = false;
    fresh["video_path"] = ToStd(m_videoPath);
    SaveSettings(fresh);
    m_settings = fresh;
    m_videoAutoPause = false;
}

// Returns 1 on success and 0 on failure, when target stays as it was. On success each known key is
// overwritten, with an empty string or false where the file has no fitting value.
int ConfigMgr::LoadSettings(Json::Value& target) const {
    QFile file(SettingsFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        LOG(ERROR) << "Can't open settingData.json to [Read]! :" << SettingsFilePath();
        return 0;
    }
    // Invalid JSON, a top-level array and an empty object all end up as an empty object here, so
    // one test covers them.
    const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
    if (obj.isEmpty()) {
        LOG(ERROR) << "Parsing a single node failed";
        return 0;
    }
    if (!target.isObject()) target = Json::Value(Json::objectValue);
    for (const char* key : kStringKeys) target[key] = ToStd(obj.value(QLatin1String(key)).toString());
    target[kAutoPauseKey] = obj.value(QLatin1String(kAutoPauseKey)).toBool(false);
    return 1;
}

// Writes the known keys only, with values of the wrong type replaced by an empty string or false.
bool ConfigMgr::SaveSettings(Json::Value settings) const {
    // The folder may have been removed since Init.
    QDir().mkpath(m_setupPath);
    QJsonObject obj;
    for (const char* key : kStringKeys) obj.insert(QLatin1String(key), SettingString(settings, key));
    const bool pause = settings.isObject() && settings.isMember(kAutoPauseKey) &&
                       settings[kAutoPauseKey].isBool() && settings[kAutoPauseKey].asBool();
    obj.insert(QLatin1String(kAutoPauseKey), pause);
    if (!JsonFile::WriteAtomically(SettingsFilePath(), QJsonDocument(obj).toJson(QJsonDocument::Compact))) {
        LOG(ERROR) << "Can't open settingData.json to [Write]! :" << SettingsFilePath();
        return false;
    }
    return true;
}

QString ConfigMgr::GetCurLanguage() const { return SettingString(m_settings, "cur_language"); }

// The value in memory changes even if the write fails, so false means that only the file is
// behind. The other setters work the same way.
bool ConfigMgr::SetLanguage(const QString& code, bool system) {
    m_settings[system ? "sys_language" : "cur_language"] = ToStd(code);
    return SaveSettings(m_settings);
}

bool ConfigMgr::SetVideoAutoPause(bool pause) {
    m_videoAutoPause = pause;
    m_settings[kAutoPauseKey] = pause;
    return SaveSettings(m_settings);
}

bool ConfigMgr::SetPhotoPath(const QString& folder) {
    m_photoPath = folder;
    m_settings["photo_path"] = ToStd(folder);
    return SaveSettings(m_settings);
}

bool ConfigMgr::SetVideoPath(const QString& folder) {
    m_videoPath = folder;
    m_settings["video_path"] = ToStd(folder);
    return SaveSettings(m_settings);
}

// Joins model, name tail, channel and time: model "X1", tail "A7" and channel 2 give
// "X1-A7-IPC2-", then the time and the extension. The channel part appears only for a device that
// has a parent. Only the device texts are cleaned; folder and extension are used as given.
QString ConfigMgr::MakeFileName(const QString& folder, const QString& iotId, const QString& extension) const {
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    const Iot_DeviceInfo device = IotModel::instance().GetDeviceInfo(iotId);
    QString name = SafeNamePart(device.modelName) + QLatin1Char('-') + SafeNamePart(device.deviceNameTail);
    if (!device.parentIotId.isEmpty()) name += QStringLiteral("-IPC") + QString::number(device.channelNumber);
    name += QLatin1Char('-') + time + extension;
    // A folder chosen through a setter is not created there, so it is made here before a file goes
    // into it.
    if (!QDir(folder).exists()) QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

QString ConfigMgr::MakeSnapshotFileName(const QString& iotId) const {
    return MakeFileName(m_photoPath, iotId, QStringLiteral(".jpg"));
}

QString ConfigMgr::MakeRecordFileName(const QString& iotId) const {
    return MakeFileName(m_videoPath, iotId, QStringLiteral(".mp4"));
}
