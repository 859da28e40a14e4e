<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Msg ShowAll</source>
        <translation>显示全部</translation>
    </message>
    <message>
        <source>Msg ShowRead</source>
        <translation>显示已读</translation>
    </message>
    <message>
        <source>Msg ShowUnread</source>
        <translation>显示未读</translation>
    </message>
    <message>
        <source>Msg ChooseAll</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Msg CancelAll</source>
        <translation>取消全选</translation>
    </message>
    <message>
        <source>Msg Read</source>
        <translation>标为已读</translation>
    </message>
    <message>
        <source>Msg Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Tooltips Choose Date</source>
        <translation>选择日期</translation>
    </message>
    <message>
        <source>Msg Delete Title</source>
        <translation>删除消息</translation>
    </message>
    <message>
        <source>Msg Delete Tips</source>
        <translation>删除后将无法恢复，是否继续？</translation>
    </message>
    <message>
        <source>Vod ChooseDevice</source>
        <translation>请选择设备</translation>
    </message>
    <message>
        <source>Msg Empty</source>
        <translation>暂无消息</translation>
    </message>
    <message>
        <source>alarm_detect_type_move</source>
        <translation>检测到移动侦测，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_car</source>
        <translation>检测到车辆移动，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_person</source>
        <translation>检测到人形移动，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_person_cross</source>
        <translation>检测到人员越线，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_car_cross</source>
        <translation>检测到车辆越线，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_person_region</source>
        <translation>检测到人员区域入侵，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_car_region</source>
        <translation>检测到车辆区域入侵，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_baby</source>
        <translation>检测到婴儿哭声，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_mask</source>
        <translation>检测到画面遮挡，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_pet</source>
        <translation>检测到宠物移动，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_bike</source>
        <translation>检测到电动车，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_bike_begin</source>
        <translation>检测到电动车入侵，请查看！</translation>
    </message>
    <message>
        <source>alarm_detect_type_bike_cross</source>
        <translation>检测到电动车越线，请查看！</translation>
    </message>
    <message>
        <source>Msg Detail</source>
        <translation>消息详情</translation>
    </message>
</context>
</TS>
