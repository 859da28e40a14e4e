<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QObject</name>
    <message>
        <source>Channel</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>No Permission</source>
        <translation>No Permission</translation>
    </message>
    <message>
        <source>No Device2</source>
        <translation>No Device</translation>
    </message>
    <message>
        <source>PT Lens</source>
        <translation>PT Lens</translation>
    </message>
    <message>
        <source>Fixed Lens</source>
        <translation>Fixed Lens</translation>
    </message>
</context>
</TS>
