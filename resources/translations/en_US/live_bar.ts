<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Tooltips Photo</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Tooltips Record</source>
        <translation>Start Recording</translation>
    </message>
    <message>
        <source>Tooltips Recording</source>
        <translation>Stop Recording</translation>
    </message>
    <message>
        <source>Tooltips Intercom</source>
        <translation>Start Intercom</translation>
    </message>
    <message>
        <source>Tooltips Intercoming</source>
        <translation>End Intercom</translation>
    </message>
    <message>
        <source>Tooltips Sound OFF</source>
        <translation>Audio OFF</translation>
    </message>
    <message>
        <source>Tooltips Sound ON</source>
        <translation>Audio ON</translation>
    </message>
    <message>
        <source>Tooltips PTZ</source>
        <translation>Enable PTZ</translation>
    </message>
    <message>
        <source>Tooltips Close PTZ</source>
        <translation>Disable PTZ</translation>
    </message>
    <message>
        <source>Tooltips eye</source>
        <translation>Camera shutter</translation>
    </message>
    <message>
        <source>Tooltips open eye</source>
        <translation>Camera Shutter OFF</translation>
    </message>
    <message>
        <source>Tooltips Alarm</source>
        <translation>Manual Alarm</translation>
    </message>
    <message>
        <source>Tooltips Alarming</source>
        <translation>Reset Alarm</translation>
    </message>
    <message>
        <source>Tooltips SQ</source>
        <translation>HD</translation>
    </message>
    <message>
        <source>Tooltips HQ</source>
        <translation>SD</translation>
    </message>
    <message>
        <source>Tooltips Stop</source>
        <translation>Stop Live View</translation>
    </message>
    <message>
        <source>Tooltips FullScreen</source>
        <translation>Fullscreen (F11)</translation>
    </message>
    <message>
        <source>Tooltips FullScreening</source>
        <translation>Exit Fullscreen</translation>
    </message>
    <message>
        <source>PTZ Title</source>
        <translation>PTZ Control</translation>
    </message>
    <message>
        <source>PTZ Default</source>
        <translation>Default Settings</translation>
    </message>
    <message>
        <source>PTZ Speed</source>
        <translation>PTZ Speed</translation>
    </message>
    <message>
        <source>PTZ Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Live PTZ Rotate</source>
        <translation>Unable to rorate further</translation>
    </message>
    <message>
        <source>Alarm Tips</source>
        <translation>1. Manual alarm siren will open equipment with white light flashing, the whole process for 16 seconds;
2. In the process of alarm, click the alarm button again to close the alarm.</translation>
    </message>
    <message>
        <source>Alarm Now</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Cancel Alarm</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Live Iot playing Title</source>
        <translation>Playing</translation>
    </message>
    <message>
        <source>Live Iot playing Tips</source>
        <translation>Device is currently playing</translation>
    </message>
    <message>
        <source>Live Iot play Wrong Title</source>
        <translation>Failed to play</translation>
    </message>
    <message>
        <source>Live Iot play Wrong Tips</source>
        <translation>Insufficient window resources. Close some windows to continue.</translation>
    </message>
</context>
</TS>
