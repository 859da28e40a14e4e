<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Channel</source>
        <translation>通道</translation>
    </message>
    <message>
        <source>No Permission</source>
        <translation>无权限</translation>
    </message>
    <message>
        <source>No Device2</source>
        <translation>无设备</translation>
    </message>
    <message>
        <source>PT Lens</source>
        <translation>移动镜头</translation>
    </message>
    <message>
        <source>Fixed Lens</source>
        <translation>固定镜头</translation>
    </message>
</context>
</TS>
