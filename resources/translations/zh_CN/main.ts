<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Menu</source>
        <translation>菜单</translation>
    </message>
    <message>
        <source>Network Error Title</source>
        <translation>网络异常</translation>
    </message>
    <message>
        <source>Network Error Tips</source>
        <translation>网络异常，请检查网络后重试。</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
</context>
</TS>
