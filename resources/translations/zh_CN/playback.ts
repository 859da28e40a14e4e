<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Vod End</source>
        <translation>视频已结束</translation>
    </message>
    <message>
        <source>Vod Reload Tips</source>
        <translation>重新播放</translation>
    </message>
    <message>
        <source>Seek Over Range</source>
        <translation>当前时间无录像</translation>
    </message>
    <message>
        <source>Vod Empty</source>
        <translation>暂无录像</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Vod Empty 1</source>
        <translation>录像可能已被新的录像覆盖，或存储卡出现问题。请尝试以下方法：
1. 更换更大容量的存储卡。
2. 使用 Pellox App 格式化当前存储卡，格式化前请备份重要录像。</translation>
    </message>
    <message>
        <source>Vod Empty 2</source>
        <translation>录像可能已被新的录像覆盖，或硬盘出现问题。请尝试以下方法：
1. 更换更大容量的硬盘。
2. 使用 Pellox App 格式化当前硬盘，格式化前请备份重要录像。</translation>
    </message>
    <message>
        <source>Vod Empty 3</source>
        <translation>请尝试以下方法：
1. 所选时间未检测到事件，仅在发生事件时上传录像。
2. 云录像已在购买的存储期满后被删除或覆盖。</translation>
    </message>
    <message>
        <source>Vod ChooseDevice</source>
        <translation>请选择设备</translation>
    </message>
    <message>
        <source>Vod SD ERROR10</source>
        <translation>无云录像回放权限</translation>
    </message>
    <message>
        <source>Vod SD ERROR10 Tips</source>
        <translation>请联系分享者在 Pellox App 中分享</translation>
    </message>
    <message>
        <source>Vod Cloud ERROR1</source>
        <translation>云存储未开通</translation>
    </message>
    <message>
        <source>Vod Cloud ERROR1 Tips</source>
        <translation>请在 Pellox APP 开通云存储后重试</translation>
    </message>
    <message>
        <source>Vod Cloud ERROR2 Tips</source>
        <translation>该设备不支持云存储</translation>
    </message>
    <message>
        <source>Vod NotSupport</source>
        <translation>不支持的型号</translation>
    </message>
    <message>
        <source>Vod NotSupport Tips</source>
        <translation>请在 Pellox App 观看</translation>
    </message>
    <message>
        <source>Vod Error</source>
        <translation>播放失败</translation>
    </message>
    <message>
        <source>Vod Error Tips</source>
        <translation>请检查网络连接或刷新设备列表</translation>
    </message>
    <message>
        <source>Vod OverLimit</source>
        <translation>观看人数已达上限</translation>
    </message>
    <message>
        <source>Vod Pause</source>
        <translation>视频已暂停</translation>
    </message>
    <message>
        <source>Vod SD ERROR9</source>
        <translation>无本地回放权限</translation>
    </message>
    <message>
        <source>Vod SD ERROR9 Tips</source>
        <translation>请联系分享者在 Pellox App 中分享</translation>
    </message>
    <message>
        <source>Vod SD ERROR1</source>
        <translation>无存储卡</translation>
    </message>
    <message>
        <source>Vod SD ERROR1 Tips</source>
        <translation>请插入存储卡并在 Pellox App 格式化后重试</translation>
    </message>
    <message>
        <source>Vod SD ERROR2</source>
        <translation>存储卡未格式化</translation>
    </message>
    <message>
        <source>Vod SD ERROR2 Tips</source>
        <translation>请在 Pellox App 格式化存储卡后重试</translation>
    </message>
    <message>
        <source>Vod SD ERROR3</source>
        <translation>存储卡格式化中</translation>
    </message>
    <message>
        <source>Vod SD ERROR4</source>
        <translation>存储卡异常</translation>
    </message>
    <message>
        <source>Vod SD ERROR4 Tips</source>
        <translation>请在 Pellox App 检查存储卡状态后重试</translation>
    </message>
    <message>
        <source>Vod SD ERROR5</source>
        <translation>存储卡格式化失败</translation>
    </message>
    <message>
        <source>Vod SD ERROR6</source>
        <translation>无硬盘</translation>
    </message>
    <message>
        <source>Vod SD ERROR6 Tips</source>
        <translation>请插入硬盘并在 Pellox App 格式化后重试</translation>
    </message>
    <message>
        <source>Vod SD ERROR7</source>
        <translation>硬盘异常</translation>
    </message>
    <message>
        <source>Vod SD ERROR7 Tips</source>
        <translation>请在 Pellox App 检查硬盘状态后重试</translation>
    </message>
    <message>
        <source>Vod SD ERROR8</source>
        <translation>硬盘未格式化</translation>
    </message>
    <message>
        <source>Vod SD ERROR8 Tips</source>
        <translation>请格式化硬盘后重试</translation>
    </message>
    <message>
        <source>Vod Refresh Tips</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Vod Device Offline</source>
        <translation>设备离线</translation>
    </message>
    <message>
        <source>Vod Offline Time:%1</source>
        <translation>离线时间：%1
请通过 Pellox App 检查，或联系在线客服</translation>
    </message>
    <message>
        <source>Tooltips Continue</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Tooltips Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Tooltips 1x</source>
        <translation>1倍速</translation>
    </message>
    <message>
        <source>Tooltips Choose Date</source>
        <translation>选择日期</translation>
    </message>
    <message>
        <source>Tooltips SD</source>
        <translation>本地存储</translation>
    </message>
    <message>
        <source>Tooltips Cloud</source>
        <translation>云存储</translation>
    </message>
    <message>
        <source>Tooltips Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Tooltips Decrease</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Tooltips Increase</source>
        <translation>放大</translation>
    </message>
</context>
</TS>
