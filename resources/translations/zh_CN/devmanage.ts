<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Uuid</source>
        <translation>设备UUID</translation>
    </message>
    <message>
        <source>Ip Addr</source>
        <translation>IP地址</translation>
    </message>
    <message>
        <source>Mac Addr</source>
        <translation>Mac地址</translation>
    </message>
    <message>
        <source>Run Time</source>
        <translation>运行时长</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>天</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>小时</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>重启设备</translation>
    </message>
    <message>
        <source>Reboot Tip</source>
        <translation>重启期间设备将会暂时离线，侦测和报警功能将短暂失效。重启过程中请不要进行其它操作，避免造成设备故障。</translation>
    </message>
    <message>
        <source>Reboot Now</source>
        <translation>立即重启</translation>
    </message>
    <message>
        <source>Cancel Reboot</source>
        <translation>暂不重启</translation>
    </message>
    <message>
        <source>Rebooting Tip</source>
        <translation>重启中，请勿断电或断网...</translation>
    </message>
    <message>
        <source>Reboot Time Out</source>
        <translation>重启超时，请检查后重试</translation>
    </message>
    <message>
        <source>Reboot Failed</source>
        <translation>设备未接受重启，请检查后重试</translation>
    </message>
</context>
</TS>
