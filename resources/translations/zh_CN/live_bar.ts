<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Tooltips Photo</source>
        <translation>抓拍</translation>
    </message>
    <message>
        <source>Tooltips Record</source>
        <translation>开始录像</translation>
    </message>
    <message>
        <source>Tooltips Recording</source>
        <translation>停止录像</translation>
    </message>
    <message>
        <source>Tooltips Intercom</source>
        <translation>开始对讲</translation>
    </message>
    <message>
        <source>Tooltips Intercoming</source>
        <translation>结束对讲</translation>
    </message>
    <message>
        <source>Tooltips Sound OFF</source>
        <translation>关闭声音</translation>
    </message>
    <message>
        <source>Tooltips Sound ON</source>
        <translation>打开声音</translation>
    </message>
    <message>
        <source>Tooltips PTZ</source>
        <translation>开启云台</translation>
    </message>
    <message>
        <source>Tooltips Close PTZ</source>
        <translation>关闭云台</translation>
    </message>
    <message>
        <source>Tooltips eye</source>
        <translation>镜头遮蔽</translation>
    </message>
    <message>
        <source>Tooltips open eye</source>
        <translation>取消镜头遮蔽</translation>
    </message>
    <message>
        <source>Tooltips Alarm</source>
        <translation>手动报警</translation>
    </message>
    <message>
        <source>Tooltips Alarming</source>
        <translation>解除报警</translation>
    </message>
    <message>
        <source>Tooltips SQ</source>
        <translation>超清画质</translation>
    </message>
    <message>
        <source>Tooltips HQ</source>
        <translation>流畅画质</translation>
    </message>
    <message>
        <source>Tooltips Stop</source>
        <translation>停止预览</translation>
    </message>
    <message>
        <source>Tooltips FullScreen</source>
        <translation>全屏 (F11)</translation>
    </message>
    <message>
        <source>Tooltips FullScreening</source>
        <translation>退出全屏</translation>
    </message>
    <message>
        <source>PTZ Title</source>
        <translation>云台控制</translation>
    </message>
    <message>
        <source>PTZ Default</source>
        <translation>默认设置</translation>
    </message>
    <message>
        <source>PTZ Speed</source>
        <translation>云台速度</translation>
    </message>
    <message>
        <source>PTZ Reset</source>
        <translation>复位</translation>
    </message>
    <message>
        <source>Live PTZ Rotate</source>
        <translation>云台已转到极限位置，无法继续转动</translation>
    </message>
    <message>
        <source>Alarm Tips</source>
        <translation>1. 手动报警将开启设备警笛并闪烁白光，全程持续16秒；
2. 报警过程中，再次点击报警按钮可关闭报警。</translation>
    </message>
    <message>
        <source>Alarm Now</source>
        <translation>报警</translation>
    </message>
    <message>
        <source>Cancel Alarm</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Live Iot playing Title</source>
        <translation>正在播放</translation>
    </message>
    <message>
        <source>Live Iot playing Tips</source>
        <translation>设备正在播放</translation>
    </message>
    <message>
        <source>Live Iot play Wrong Title</source>
        <translation>播放失败</translation>
    </message>
    <message>
        <source>Live Iot play Wrong Tips</source>
        <translation>窗口资源不足，请关闭部分窗口后继续。</translation>
    </message>
</context>
</TS>
