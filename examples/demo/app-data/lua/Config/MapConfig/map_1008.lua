Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1008] = {
mapId = 1008,
bgName = "bg_canyon",
bgHeight = 16,
tileDataList = {
    401,402,1313,1314},
itemDataList = {
    {key=105,x=5,y=1,id=1301,type=13,dif=2,exData="105|106|107|108|109|205|209|305|306|307|308|309"},
    {key=407,x=7,y=4,id=1001,type=10,dif=3,exData=""},
    {key=511,x=11,y=5,id=201,type=2,dif=1,exData=""},
    {key=603,x=3,y=6,id=102,type=1,dif=1,exData="a1"},
    {key=707,x=7,y=7,id=1001,type=10,dif=3,exData=""},
    {key=902,x=2,y=9,id=201,type=2,dif=1,exData=""},
    {key=909,x=9,y=9,id=1301,type=13,dif=2,exData="909|1008|1009|1010"},
    {key=1204,x=4,y=12,id=1001,type=10,dif=3,exData=""},
    {key=1306,x=6,y=13,id=201,type=2,dif=1,exData=""}
},
fossilList = {
    {key=1102,x=2,y=11,id=1,rotate=0,effKeys={1102,1202,1302,1303},groupId=1},
    {key=805,x=5,y=8,id=4,rotate=0,effKeys={805,806,807,905,906,907},groupId=1},
    {key=206,x=6,y=2,id=2,rotate=0,effKeys={206,207,208},groupId=1},
    {key=212,x=12,y=2,id=5,rotate=0,effKeys={212,213,312,412},groupId=1},
    {key=914,x=14,y=9,id=3,rotate=0,effKeys={914},groupId=2}
},
bigBoomExList = {
    [407] = {306,307,308,406,408,506,507,508},
    [707] = {506,507,508,605,606,607,608,609,705,706,708,709,805,806,807,808,809,906,907,908},
    [1204] = {1003,1004,1005,1102,1103,1104,1105,1106,1202,1203,1205,1206,1302,1303,1304,1305,1306,1403,1404,1405}
}
}
