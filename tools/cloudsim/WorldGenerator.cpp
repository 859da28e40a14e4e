/*
 * Builds the JSON of a synthetic world for benchmarks, with as many devices as asked for, and can
 * write it to a file. What differs between devices follows from the running number i through
 * remainders and padding, with no randomness and no clock, so the same count gives the same JSON.
 * generateWorld walks the numbers once, lets small helpers fill in properties, storage and
 * recordings as JSON values, and then wraps the device array in an object with the settings and
 * the account. Recording days are stored as offsets, so a generated fixture does not age.
 */
#include "WorldGenerator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace cloudsim {

namespace {

// Used both as the account's uid and as the owner of each top-level device; the two must match or
// the account owns nothing. The account's identity_id spells the number out separately.
const char* kUid = "20000001";

// Day offsets that end with today: lastDays(3) gives -2, -1, 0. A count of 0 or less gives an
// empty array, because the loop starts above 0.
QJsonArray lastDays(int count) {
    QJsonArray days;
    for (int d = -(count - 1); d <= 0; ++d) days.append(d);
    return days;
}

// Two of three numbers get an active plan: i = 3 and 4 are active, i = 5 is not, since 5 % 3 is 2.
// The 604800 is seven days in seconds. Note the types: service_status is a number, can_get_free a
// string.
QJsonObject storage(int i) {
    const bool active = i % 3 != 2;
    return QJsonObject{{"service_status", active ? 1 : 0},
                       {"commodity_code", active ? "CLOUD-7D" : ""},
                       {"remain_time", active ? 604800 : 0},
                       {"can_get_free", active ? "0" : "1"}};
}

// Spreads the low 24 bits of i over the last three bytes of both addresses, so i = 300 gives
// 02:00:00:00:01:2c and 10.0.1.44. The remainder by 2 picks the model and the abilities together:
// an odd i talks back and has pan-tilt, an even i has neither. Values of i below 2^24 therefore do
// not wrap.
QJsonObject cameraProperties(const QString& serial, int i, bool standalone) {
    QJsonObject p{
        {"DeviceInformation",
         QJsonObject{
             {"device_uid", serial},
             {"mac_address", QString("02:00:00:%1:%2:%3")
                                 .arg((i >> 16) & 255, 2, 16, QChar('0'))
                                 .arg((i >> 8) & 255, 2, 16, QChar('0'))
                                 .arg(i & 255, 2, 16, QChar('0'))},
             {"system_version", "V5.2.1 build 240601"},
             {"device_type", i % 2 ? "RV5K31DV1.0" : "RC3C22V2.1"},
             {"ip_address", QString("10.%1.%2.%3").arg((i >> 16) & 255).arg((i >> 8) & 255).arg(i & 255)}}},
        {"AbilityMap", QJsonObject{{"SupportTalkBack", i % 2}, {"SupportPTZ", i % 2}}},
        {"ChannelOSD", QJsonObject{{"ChannelOSDName", i % 2 ? "RV5K31D" : "RC3C22"}}},
        {"Get_PTZ_Status", 0},
        {"PtzSpeed", 1},
    };
    // Keys of a whole device; recorder channels are built with standalone false and go without
    // them.
    if (standalone) {
        // The run time goes from 3600 (i = 200) to 720000 (i = 199) and then repeats, so devices
        // do not all report the same value.
        p.insert("DynamicInformation",
                 QJsonObject{{"RunTime", 3600 * (i % 200 + 1)}, {"StorageRemainCapacity", 20480}});
        p.insert("RebootStatus", 1);
        p.insert("StorageStatus", 1);
        p.insert("OneClickMasking", 0);
        // PtzSpeedEnable uses the same parity as SupportPTZ above; keep them in step, or a camera
        // would offer speeds without pan-tilt.
        p.insert("FunctionSet", QJsonObject{{"SDPlayBackVersion", 3},
                                            {"SDSeekPlayUseMS", 1},
                                            {"SDPlayFirst", 1},
                                            {"SupportSpeedPlayBack", 1},
                                            {"singleTalk", 0},
                                            {"oneKeyAlarm", 1},
                                            {"reboot", 1},
                                            {"SDSeek", 1},
                                            {"sdPlayerV2", 1},
                                            {"PtzSpeedEnable", i % 2}});
        p.insert("TimeZoneSetting", QJsonObject{{"TimeZoneID", 86},
                                                {"TimeZone", "+08:00"},
                                                {"DSTEnable", 0},
                                                {"DSTBeginTime", "0"},
                                                {"DSTEndTime", "0"},
                                                {"DSTOffest", 0}});
    }
    return p;
}

// Adds the three recording lists to a camera or a channel in place. All of them cover the same
// three days, and each holds one entry that stands for many through its repeat_min, which keeps a
// large world small.
void addRecordings(QJsonObject& d, int i) {
    // Segments of 50 minutes that repeat every 60, which leaves a gap of ten minutes in each hour
    // for clients to cope with.
    d.insert("card_segments", QJsonArray{QJsonObject{{"days", lastDays(3)},
                                                     {"begin", "00:00:00"},
                                                     {"end", "00:50:00"},
                                                     {"repeat_min", 60},
                                                     {"until", "23:00:00"},
                                                     {"type", 0}}});
    // One-minute clips every four hours. The remainder by 4 shifts the first one by device: i = 6
    // starts at 02:10:00, i = 8 at 00:10:00. The shift stays below the repeat of 240 minutes.
    d.insert("cloud_files",
             QJsonArray{QJsonObject{{"days", lastDays(3)},
                                    {"begin", QString("%1:10:00").arg(i % 4, 2, 10, QChar('0'))},
                                    {"end", QString("%1:11:00").arg(i % 4, 2, 10, QChar('0'))},
                                    {"repeat_min", 240},
                                    {"record_type", 1}}});
    // The first event, at 01:10:30, falls inside the first cloud clip of devices with i % 4 == 1,
    // so these have an event with a matching clip; other devices have their first clip at another
    // hour.
    d.insert("events", QJsonArray{QJsonObject{{"days", lastDays(3)},
                                              {"time", "01:10:30"},
                                              {"repeat_min", 180},
                                              {"type", 1},
                                              {"desc", "Motion detected"}}});
}

}  // namespace

// Numbers start at 1, so count = 10 gives recorders 5 and 10 and eight cameras. A count of 0 still
// gives a complete world, with an empty device list.
QJsonObject generateWorld(int count) {
    QJsonArray devices;
    for (int i = 1; i <= count; ++i) {
        // Pads to five digits without cutting longer numbers: 7 becomes 00007 and 100000 keeps its
        // six digits, so ids stay distinct.
        const QString n = QString::number(i).rightJustified(5, '0');
        QJsonObject d;
        if (i % 5 == 0) {
            const QString name = "BNVR" + n;
            d = QJsonObject{{"iotId", "bench-nvr-" + n},
                            {"productKey", "pk-recorder"},
                            {"productModel", "RN8P16"},
                            {"deviceName", name},
                            {"nickName", "Recorder " + n},
                            {"category", "nvr"},
                            {"owner", kUid}};
            // Starts from the full set of a standalone device and takes out what belongs to a
            // single camera, so a key added to cameraProperties also reaches recorders unless it
            // is removed here.
            QJsonObject p = cameraProperties(name, i, true);
            p.remove("AbilityMap");
            p.remove("Get_PTZ_Status");
            p.remove("PtzSpeed");
            p.remove("OneClickMasking");
            p.insert("DiskState", 0);
            d.insert("properties", p);
            QJsonArray channels;
            for (int ch = 1; ch <= 4; ++ch) {
                // A channel has no owner or shared_with of its own, so it inherits the grants of
                // its recorder. Its number for properties is i * 10 + ch: recorder 5 uses 51 to
                // 54. As i * 10 is even, channels 1 and 3 have pan-tilt and 2 and 4 do not.
                // Channel 4 is the hidden one.
                QJsonObject c{
                    {"channel_number", ch},
                    {"iotId", QString("bench-nvr-%1-ch%2").arg(n).arg(ch)},
                    {"nickName", QString("Channel %1").arg(ch)},
                    {"hide", ch == 4 ? 1 : 0},
                    {"storage", storage(i + ch)},
                    {"properties", cameraProperties(name + "C" + QString::number(ch), i * 10 + ch, false)}};
                // The recordings hang on the channels; the recorder entry itself gets none.
                addRecordings(c, i + ch);
                channels.append(c);
            }
            // Inserted after the loop because the object takes the array by value; channels
            // appended later would not show up in d.
            d.insert("channels", channels);
        } else {
            const QString name = "BCAM" + n;
            // Every 17th number is offline (status 3), unless it is also a multiple of 5 and thus
            // a recorder: 17 and 34 are offline cameras, 85 is not a camera at all.
            d = QJsonObject{{"iotId", "bench-cam-" + n},
                            {"productKey", "pk-camera"},
                            {"deviceName", name},
                            {"nickName", "Camera " + n},
                            {"category", "ipc"},
                            {"owner", kUid},
                            {"status", i % 17 == 0 ? 3 : 1},
                            {"storage", storage(i)},
                            {"properties", cameraProperties(name, i, true)}};
            addRecordings(d, i);
        }
        devices.append(d);
    }
    // The five settings repeat the defaults of the Settings struct, so changing a default there
    // does not change generated worlds; the keys left out are not pinned here.
    return QJsonObject{
        {"_comment", "Generated by cloudsim --generate-world for the benchmarks: 13800009999 / Bench@1234."},
        {"settings", QJsonObject{{"token_lifetime_s", 7200},
                                 {"code_lifetime_s", 1800},
                                 {"code_resend_interval_s", 60},
                                 {"code_daily_limit", 10},
                                 {"signature_window_s", 300}}},
        {"accounts", QJsonArray{QJsonObject{{"uid", kUid},
                                            {"phone", "13800009999"},
                                            {"email", ""},
                                            {"password", "Bench@1234"},
                                            {"encrypt_mode", "ENCRYPT_PHONE"},
                                            {"region", "cn"},
                                            {"country_code", "CN"},
                                            {"phone_code", "86"},
                                            {"name", "Bench"},
                                            {"avatar", ""},
                                            {"identity_id", "ident-20000001"},
                                            {"terminal_manage", 1}}}},
        {"customer_service", QJsonObject{{"default", QJsonObject{{"onlineCustomerStatus", 1},
                                                                 {"onlineCustomer", 2},
                                                                 {"phoneCustomerStatus", 1},
                                                                 {"phoneCustomer", ""},
                                                                 {"emailCustomerStatus", 2},
                                                                 {"emailCustomer", "support@example.com"}}}}},
        {"upgrade", QJsonObject{{"soft_ver", "1.0.6"},
                                {"soft_url", ""},
                                {"soft_hash", ""},
                                {"description", ""},
                                {"upgrade_rule_code", 0},
                                {"release_time_str", ""},
                                {"upgrade_rule", ""}}},
        {"sts", QJsonObject{{"access_key_id", "STS.BENCH"},
                            {"access_key_secret", "bench-secret"},
                            {"security_token", "bench-token"},
                            {"expiration", "2099-01-01T00:00:00Z"}}},
        {"devices", devices}};
}

// Replaces an existing file; the folder must exist, since QFile does not create it. error is
// written only on failure and must not be null.
bool writeGeneratedWorld(int count, const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = "cannot write " + path;
        return false;
    }
    f.write(QJsonDocument(generateWorld(count)).toJson(QJsonDocument::Indented));
    // QFile buffers writes, so a full disk may show only here. Without this check the destructor
    // would flush and the failure would go unnoticed.
    if (!f.flush()) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace cloudsim
