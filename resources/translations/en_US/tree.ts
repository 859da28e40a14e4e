<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>DeviceTree Title</source>
        <translation>My Devices</translation>
    </message>
    <message>
        <source>FromFriend</source>
        <translation>From Friend</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>No Device</source>
        <translation>No Device</translation>
    </message>
    <message>
        <source>Add Device by App</source>
        <translation>Use the Pellox App to add devices</translation>
    </message>
    <message>
        <source>InputSearchDevice</source>
        <translation>Please enter</translation>
    </message>
</context>
</TS>
