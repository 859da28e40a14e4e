<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Live Loading</source>
        <translation>加载中...</translation>
    </message>
    <message>
        <source>Live Device Offline</source>
        <translation>设备已离线</translation>
    </message>
    <message>
        <source>Live Offline Time:%1</source>
        <translation>离线时间：%1</translation>
    </message>
    <message>
        <source>Live Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Live Play Error</source>
        <translation>播放失败</translation>
    </message>
    <message>
        <source>Live Connect Error</source>
        <translation>请检查网络连接或刷新设备列表后重试。</translation>
    </message>
    <message>
        <source>Live Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Live Over Limit</source>
        <translation>观看人数已达上限</translation>
    </message>
    <message>
        <source>Live Close Other</source>
        <translation>请关闭其他客户端或设备后重试。</translation>
    </message>
    <message>
        <source>Live pause</source>
        <translation>视频已暂停</translation>
    </message>
    <message>
        <source>Live Play too long</source>
        <translation>您已观看较长时间</translation>
    </message>
    <message>
        <source>Live Continue Play</source>
        <translation>继续播放</translation>
    </message>
    <message>
        <source>Live4GPause</source>
        <translation>还在观看吗？</translation>
    </message>
    <message>
        <source>Live Mask</source>
        <translation>镜头已遮蔽</translation>
    </message>
    <message>
        <source>Live Exit FullScreen</source>
        <translation>按ESC键退出全屏</translation>
    </message>
    <message>
        <source>LiveIntercom 2</source>
        <translation>对讲失败</translation>
    </message>
    <message>
        <source>LiveIntercom 3</source>
        <translation>建立对讲通道失败</translation>
    </message>
    <message>
        <source>LiveIntercom 5</source>
        <translation>发送音频数据失败</translation>
    </message>
    <message>
        <source>LiveIntercom 6</source>
        <translation>接收音频数据失败</translation>
    </message>
    <message>
        <source>LiveIntercom 7</source>
        <translation>录音设备初始化失败</translation>
    </message>
    <message>
        <source>LiveIntercom 8</source>
        <translation>请插入麦克风或在[设置 &gt; 隐私和安全性 &gt; 应用权限]中开启权限</translation>
    </message>
    <message>
        <source>LiveIntercom 9</source>
        <translation>请插入麦克风或在[设置 &gt; 隐私和安全性 &gt; 应用权限]中开启权限</translation>
    </message>
    <message>
        <source>LiveIntercom 10</source>
        <translation>创建音频播放器失败</translation>
    </message>
    <message>
        <source>Live Save Success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>Live Save Fail</source>
        <translation>保存失败</translation>
    </message>
    <message>
        <source>Live Save error</source>
        <translation>保存异常</translation>
    </message>
    <message>
        <source>Live Photo Saved</source>
        <translation>图片已保存到本地路径</translation>
    </message>
    <message>
        <source>Live Video Saved</source>
        <translation>视频已成功保存到本地文件夹</translation>
    </message>
    <message>
        <source>Live Record too short</source>
        <translation>未保存。录制时间不足5秒。</translation>
    </message>
    <message>
        <source>Live Record error</source>
        <translation>录制被中断，视频可能未正常保存。</translation>
    </message>
    <message>
        <source>Live Show File</source>
        <translation>立即查看</translation>
    </message>
    <message>
        <source>Live Close Show</source>
        <translation>关闭</translation>
    </message>
</context>
</TS>
