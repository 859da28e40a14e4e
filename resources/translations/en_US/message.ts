<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Msg ShowAll</source>
        <translation>Show All</translation>
    </message>
    <message>
        <source>Msg ShowRead</source>
        <translation>Show Read</translation>
    </message>
    <message>
        <source>Msg ShowUnread</source>
        <translation>Show Unread</translation>
    </message>
    <message>
        <source>Msg ChooseAll</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Msg CancelAll</source>
        <translation>Unselect All</translation>
    </message>
    <message>
        <source>Msg Read</source>
        <translation>Mark as read</translation>
    </message>
    <message>
        <source>Msg Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Tooltips Choose Date</source>
        <translation>Select Date</translation>
    </message>
    <message>
        <source>Msg Delete Title</source>
        <translation>Delete Message</translation>
    </message>
    <message>
        <source>Msg Delete Tips</source>
        <translation>Deleted items cannot be recovered. Continue?</translation>
    </message>
    <message>
        <source>Vod ChooseDevice</source>
        <translation>Please select a device</translation>
    </message>
    <message>
        <source>Msg Empty</source>
        <translation>No Messages</translation>
    </message>
    <message>
        <source>alarm_detect_type_move</source>
        <translation>The motion detection is detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_car</source>
        <translation>A vehicle motion is detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_person</source>
        <translation>A human motion is detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_person_cross</source>
        <translation>A human crossing a line is detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_car_cross</source>
        <translation>A vehicle crossing a line is detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_person_region</source>
        <translation>A human intrusion is detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_car_region</source>
        <translation>A vehicle intrusion is detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_baby</source>
        <translation>A baby crying is detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_mask</source>
        <translation>The image tampering is detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_pet</source>
        <translation>A pet motion is detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_bike</source>
        <translation>E-bike detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_bike_begin</source>
        <translation>E-bike intrusion detected. Please check!</translation>
    </message>
    <message>
        <source>alarm_detect_type_bike_cross</source>
        <translation>E-bike line crossing detected. Please check!</translation>
    </message>
    <message>
        <source>Msg Detail</source>
        <translation>Message Details</translation>
    </message>
</context>
</TS>
