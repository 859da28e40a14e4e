<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Uuid</source>
        <translation>Device UUID</translation>
    </message>
    <message>
        <source>Ip Addr</source>
        <translation>IP Address</translation>
    </message>
    <message>
        <source>Mac Addr</source>
        <translation>MAC Address</translation>
    </message>
    <message>
        <source>Run Time</source>
        <translation>Uptime</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Day(s)</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Hour(s)</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute(s)</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Reboot the device</translation>
    </message>
    <message>
        <source>Reboot Tip</source>
        <translation>During reboot the device will temporarily go offline, and detection/alarm functions will be suspended. Avoid other operations to prevent malfunctions.</translation>
    </message>
    <message>
        <source>Reboot Now</source>
        <translation>Reboot Now</translation>
    </message>
    <message>
        <source>Cancel Reboot</source>
        <translation>Not Now</translation>
    </message>
    <message>
        <source>Rebooting Tip</source>
        <translation>Rebooting...  Do not cut off the power supply or disconnect from the network.</translation>
    </message>
    <message>
        <source>Reboot Time Out</source>
        <translation>Time out. Please check and try again</translation>
    </message>
    <message>
        <source>Reboot Failed</source>
        <translation>The device did not accept the reboot. Please check and try again</translation>
    </message>
</context>
</TS>
