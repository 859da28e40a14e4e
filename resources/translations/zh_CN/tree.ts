<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>DeviceTree Title</source>
        <translation>我的设备</translation>
    </message>
    <message>
        <source>FromFriend</source>
        <translation>来自好友</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>在线</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>No Device</source>
        <translation>暂无设备</translation>
    </message>
    <message>
        <source>Add Device by App</source>
        <translation>请使用Pellox App添加设备</translation>
    </message>
    <message>
        <source>InputSearchDevice</source>
        <translation>请输入</translation>
    </message>
</context>
</TS>
